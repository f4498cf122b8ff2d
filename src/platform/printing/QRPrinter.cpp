// SPDX-License-Identifier: GPL-2.0-or-later
#include "printing/QRPrinter.h"

#include <utility>

#include "printing/QRUnits.h"

// Converts report units to device pixels with a separate factor for each axis, the resolution
// divided by 254, and holds the currently selected palette.
TQRPrinter::TQRPrinter(QPainter& canvas, double dpiX, double dpiY, QPoint pageOffset)
    : FCanvas(canvas), FXFactor(dpiX / kReportUnitsPerInch), FYFactor(dpiY / kReportUnitsPerInch),
      FPageOffset(pageOffset) {}

// The offset comes off after rounding: at 600 dpi, 100 units give 236, and an offset of 50 leaves
// 186.
int TQRPrinter::XPos(double value) const {
    return NearestEven(value * FXFactor) - FPageOffset.x();
}
int TQRPrinter::YPos(double value) const {
    return NearestEven(value * FYFactor) - FPageOffset.y();
}
int TQRPrinter::XSize(double value) const {
    return NearestEven(value * FXFactor);
}
int TQRPrinter::YSize(double value) const {
    return NearestEven(value * FYFactor);
}

std::vector<QRgb> TQRPrinter::SelectPalette(std::vector<QRgb> entries) {
    return std::exchange(FPalette, std::move(entries));
}
