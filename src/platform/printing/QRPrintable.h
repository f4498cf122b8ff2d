// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QColor>
#include <QRect>
#include <QRgb>
#include <vector>

#include "core/Control.h"

class TQuickRep;
class TQRPrinter;

// The lines drawn around a printed item: each side on its own, in one colour, width (in
// form pixels, at least one device pixel) and pen style. Nothing is drawn by default.
class TQRFrame {
public:
    QColor Color = Qt::black;
    bool DrawTop = false;
    bool DrawBottom = false;
    bool DrawLeft = false;
    bool DrawRight = false;
    int Width = 1;
    Qt::PenStyle Style = Qt::SolidLine;

    bool AnyLine() const { return DrawTop || DrawBottom || DrawLeft || DrawRight; }
    // Draws the lines that are set along the edges of area (device pixels).
    void Paint(TQRPrinter& printer, const QRect& area) const;
};

// The place of a printed item in report units, kept with the item's bounds in form pixels:
// reading converts the pixel bounds, writing moves or sizes the item to the nearest pixel.
class TQRPrintableSize {
public:
    explicit TQRPrintableSize(TControl& control) : FControl(control) {}

    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void SetLeft(double value);
    void SetTop(double value);
    void SetWidth(double value);
    void SetHeight(double value);

private:
    TControl& FControl;
};

// The base of every item a report prints. Its bounds are form pixels, its Size the same
// place in report units; its background Color is white. While its report prints, the
// report's printer object is at hand, and the report calls PrintItem for each page.
class TQRPrintable : public TControl {
public:
    explicit TQRPrintable(TComponent* owner = nullptr);
    const char* ClassName() const override { return "TQRPrintable"; }

    TQRPrintableSize& Size() { return FSize; }
    const TQRPrintableSize& Size() const { return FSize; }
    TQRFrame& Frame() { return FFrame; }
    const TQRFrame& Frame() const { return FFrame; }

    // A disabled item is not printed.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    // Whether the item covers its whole area itself when painted on screen.
    bool Opaque() const { return FOpaque; }

    // The report the item belongs to (its nearest report parent), or nullptr.
    TQuickRep* ParentReport() const;
    // The report's printer object while a page prints, otherwise nullptr.
    TQRPrinter* QRPrinter() const;

    // Prints the item on the current page; ox and oy are the report-unit offsets of what it
    // lies on (the band being printed; zero for an item on the report itself). The base
    // draws the frame around the item's area.
    virtual void PrintItem(int ox, int oy);

    // The palette the item's content needs selected for printing; none by default.
    virtual std::vector<QRgb> GetPalette() const { return {}; }

protected:
    void SetOpaque(bool value) { FOpaque = value; }
    // The item's area on the page in device pixels, for offsets ox and oy.
    QRect DeviceArea(const TQRPrinter& printer, int ox, int oy) const;

private:
    TQRPrintableSize FSize{*this};
    TQRFrame FFrame;
    bool FEnabled = true;
    bool FOpaque = false;
};
