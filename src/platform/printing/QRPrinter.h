// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QPoint>
#include <QRgb>
#include <vector>

class QPainter;

// The printer object of a report while it prints: the canvas of the page being printed and
// the conversions from report units (tenths of a millimetre from the paper's edges) to
// device pixels.
//
// The page offset is where the canvas's origin lies on the paper, in device pixels: a
// device that cannot print up to the paper's edge starts its coordinates at the printable
// area, so positions on the paper are moved back by that offset. Lengths are not.
class TQRPrinter {
public:
    TQRPrinter(QPainter& canvas, double dpiX, double dpiY, QPoint pageOffset = {});

    QPainter& Canvas() const { return FCanvas; }

    // Device pixels per report unit.
    double XFactor() const { return FXFactor; }
    double YFactor() const { return FYFactor; }
    QPoint PageOffset() const { return FPageOffset; }

    // A position in report units from the paper's left or top edge, as a device coordinate
    // on the canvas: the nearest integer to value x factor, less the page offset.
    int XPos(double value) const;
    int YPos(double value) const;
    // A length in report units as a device length: the nearest integer to value x factor.
    int XSize(double value) const;
    int YSize(double value) const;

    // The palette selected into the canvas (empty: none). Printing devices here are true
    // colour, so realising a palette changes no pixel; items still select theirs and put
    // the previous one back, so that the next item starts from the same state.
    const std::vector<QRgb>& Palette() const { return FPalette; }
    // Selects entries and returns the palette selected before.
    std::vector<QRgb> SelectPalette(std::vector<QRgb> entries);
    void RealizePalette() {}

private:
    QPainter& FCanvas;
    double FXFactor;
    double FYFactor;
    QPoint FPageOffset;
    std::vector<QRgb> FPalette;
};
