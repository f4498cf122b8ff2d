// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Picture items, the printable leaves of a page layout. When its page prints, an item
// converts its picture into an image of the document, registers it under a name and
// draws it into its rectangle on the PDF page.
//
// Image names: with SharedImage the item's own name, one image per document, converted
// when the item first prints in that document; without it the name followed by a random
// number from 0 to 65534 that no image of the document has yet, so every print makes a
// new image ("PRJpegImage1" and "PRJpegImage14062", say).

#include <cstddef>
#include <memory>
#include <string>

#include "core/Control.h"
#include "graphics/Picture.h"
#include "report/PRPages.h"

class TPdfDoc;
class TPdfStream;
class TPRCanvas;

class TPRItem : public TControl {
public:
    // 100 x 30, printable.
    explicit TPRItem(TComponent* owner = nullptr);
    const char* ClassName() const override { return "TPRItem"; }

    // None or a panel; a grid panel takes the item into its template cell. Anything
    // else fails with "this component must set on TPRPanel".
    void SetParent(TWinControl* parent) override;
    // Draws the item into rect, its rectangle on the page; the base draws nothing.
    virtual void Print(TPRCanvas* ACanvas, const TRect& rect);
    TPRPage* Page() const { return PageOf(this); }

    bool Printable() const { return FPrintable; }
    void SetPrintable(bool value) { FPrintable = value; }

private:
    bool FPrintable = true;
};

// Image names are the item's name and a random number below this. A document holding as
// many images or more (a very long export) takes SpareImageName instead, where the random
// numbers would all be taken or nearly.
constexpr std::size_t kImageNumbers = 65535;
// The item's name with the first free number from the document's image count up, and at
// least kImageNumbers.
std::string SpareImageName(TPdfDoc* doc, const std::string& base);

// An item holding a bitmap, stretched over the whole item (or at its own size, clipped).
class TPRImage : public TPRItem {
public:
    // Reseeds the program's random generator from the clock, as every picture item does.
    explicit TPRImage(TComponent* owner = nullptr);
    ~TPRImage() override;
    const char* ClassName() const override { return "TPRImage"; }

    // The item's own picture; windows may load or copy into it directly.
    TPicture* Picture() const { return FPicture.get(); }
    // Copies the picture (none and an empty one included); a picture of another kind
    // fails with "only bitmap image is allowed." and leaves the item's picture as it was.
    virtual void SetPicture(const TPicture* value);

    bool SharedImage() const { return FSharedImage; }
    void SetSharedImage(bool value) { FSharedImage = value; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);

    void Print(TPRCanvas* ACanvas, const TRect& rect) override;
    void Paint(QPainter& painter) override;

protected:
    // Whether the picture is of the kind the item prints.
    virtual bool HoldsItsKind() const;
    virtual const char* ConverterName() const { return "Pdf-Bitmap"; }
    // A name of the item's that the document does not hold yet.
    virtual std::string FreeImageName(TPdfDoc* doc) const;
    // How the data the picture converts into are turned to show it upright (an EXIF
    // orientation value); 1 for pixels.
    virtual int DataOrientation() const { return 1; }
    // Finds or registers the image for this print; gives its name, its size in pixels as
    // shown and how its data are turned.
    std::string PrepareImage(TPdfDoc* doc, int& width, int& height, int& orientation) const;
    // Stretch off: the picture at its own size from the item's top-left corner, clipped.
    void PrintUnstretched(TPRCanvas* ACanvas, const TRect& rect, const std::string& name, int width,
                          int height, int orientation) const;
    // The name, or the outline without a picture.
    void PaintPlaceholder(QPainter& painter) const;

private:
    std::unique_ptr<TPicture> FPicture;
    bool FSharedImage = true;
    bool FStretch = true;
    // The shared image this item registered last and how its data are turned: drawn again,
    // it is turned as it was then, whatever picture the item holds now.
    mutable const TPdfStream* FSharedStream = nullptr;
    mutable int FSharedOrientation = 1;
};

// Fits a picture of pictureWidth x pictureHeight into a box without enlarging it,
// keeping its proportions (quotients in floating point, halves rounded to the even
// neighbour), and centres it: the result is relative to the box's top-left corner.
TRect FitPictureRect(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight);
