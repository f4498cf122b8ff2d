// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "core/Rect.h"
#include "graphics/Picture.h"
#include "printing/QRPrintable.h"

// A printable item that prints one picture into its area of the page. With Stretch set, a
// picture larger than the item is shrunk into the area with its proportions kept and
// centred; any other picture prints at its natural size on the screen (one pixel is 1/PPI
// inch), centred when Center is set, and cut at the area's edges. An empty picture prints
// as the area filled in the item's colour, white.
//
// Made with 105 x 105 pixels, Center and Stretch set, AutoSize off and an empty picture.
class TQRImageAdapter : public TQRPrintable {
public:
    explicit TQRImageAdapter(TComponent* owner = nullptr);
    ~TQRImageAdapter() override;
    const char* ClassName() const override { return "TQRImageAdapter"; }

    TPicture& Picture() { return *FPicture; }
    const TPicture& Picture() const { return *FPicture; }
    // Stores a copy of value (nullptr clears).
    void SetPicture(const TPicture* value) { FPicture->Assign(value); }

    bool AutoSize() const { return FAutoSize; }
    // Stored, then the picture is taken again, also when the value is unchanged.
    void SetAutoSize(bool value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);

    // The reaction to a changed picture or setting: the size follows the picture while
    // AutoSize is on, the item is opaque when a bitmap covers it, and it is repainted.
    void PictureChanged();

    // The on-screen rectangle of the picture while Stretch is set: shrunk to the item with
    // its proportions kept, never enlarged, centred when Center is set.
    TRect PreviewRect() const;
    // The proportional, centred fit of picture into device rectangle d.
    static TRect FitProportional(const TRect& d, const TPicture& picture);

    // Paints the picture on screen, where the report form itself is shown.
    void Paint(QPainter& painter) override;
    void PrintItem(int ox, int oy) override;

    // The palette of the picture's graphic when it is a bitmap that has one.
    std::vector<QRgb> GetPalette() const override;

    // Pixels per inch of the screen the picture's natural size refers to.
    static double ScreenPixelsPerInch();
    static void SetScreenPixelsPerInch(double value);

private:
    void PrintNaturalSize(TQRPrinter& printer, const TPicture& picture, QRect area);

    std::unique_ptr<TPicture> FPicture;
    bool FAutoSize = false;
    bool FStretch = false;
    bool FCenter = false;
};
