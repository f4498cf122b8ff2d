// SPDX-License-Identifier: GPL-2.0-or-later
#include "printing/QRPrintable.h"

#include <algorithm>

#include <QPainter>
#include <QPen>

#include "printing/QRPrinter.h"
#include "printing/QRUnits.h"
#include "printing/QuickRep.h"

// Turns the bounds of printed items from form pixels into report units and then device pixels, and
// draws their frames. TQRPrintableSize reads and writes the control's own bounds, DeviceArea adds
// the offsets of the carrier and converts through the printer object, and Paint draws along the
// resulting edges. An item finds that printer object through its parent report.
void TQRFrame::Paint(TQRPrinter& printer, const QRect& area) const {
    if (!AnyLine()) return;
    QPainter& canvas = printer.Canvas();
    canvas.save();
    // The width is given in form pixels; on the device it is at least one pixel.
    const int width = std::max(1, printer.XSize(FormPixelsToReportUnits(Width)));
    // At 600 dpi a Width of 1 becomes 6 device pixels (600 / 96 = 6.25). The square cap carries
    // each line half a width past its ends, so that two lines meeting at a corner fill it.
    QPen pen(Color, width, Style, Qt::SquareCap, Qt::MiterJoin);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    const int l = area.left(), t = area.top();
    // The last pixel inside the area: left 10 and width 5 give 14.
    const int r = l + area.width() - 1, b = t + area.height() - 1;
    if (DrawTop) canvas.drawLine(l, t, r, t);
    if (DrawBottom) canvas.drawLine(l, b, r, b);
    if (DrawLeft) canvas.drawLine(l, t, l, b);
    if (DrawRight) canvas.drawLine(r, t, r, b);
    canvas.restore();
}

double TQRPrintableSize::Left() const {
    return FormPixelsToReportUnits(FControl.Left());
}
double TQRPrintableSize::Top() const {
    return FormPixelsToReportUnits(FControl.Top());
}
double TQRPrintableSize::Width() const {
    return FormPixelsToReportUnits(FControl.Width());
}
double TQRPrintableSize::Height() const {
    return FormPixelsToReportUnits(FControl.Height());
}
// Setting 100 stores 38 pixels (37.8 rounded), so Left() then returns about 100.54; a value
// written is not read back exactly.
void TQRPrintableSize::SetLeft(double value) {
    FControl.SetLeft(ReportUnitsToFormPixels(value));
}
void TQRPrintableSize::SetTop(double value) {
    FControl.SetTop(ReportUnitsToFormPixels(value));
}
void TQRPrintableSize::SetWidth(double value) {
    FControl.SetWidth(ReportUnitsToFormPixels(value));
}
void TQRPrintableSize::SetHeight(double value) {
    FControl.SetHeight(ReportUnitsToFormPixels(value));
}

TQRPrintable::TQRPrintable(TComponent* owner) : TControl(owner) {
    SetColor(Qt::white);
}

TQuickRep* TQRPrintable::ParentReport() const {
    for (TControl* c = Parent(); c; c = c->Parent())
        if (auto* report = dynamic_cast<TQuickRep*>(c)) return report;
    return nullptr;
}

TQRPrinter* TQRPrintable::QRPrinter() const {
    TQuickRep* report = ParentReport();
    return report ? report->QRPrinter() : nullptr;
}

// Both edges are converted as positions, not as a position plus a rounded length, so items that
// share an edge touch without a gap or overlap. The 1 is subtracted because QRect's corner points
// are inclusive.
QRect TQRPrintable::DeviceArea(const TQRPrinter& printer, int ox, int oy) const {
    const int left = printer.XPos(FSize.Left() + ox);
    const int top = printer.YPos(FSize.Top() + oy);
    const int right = printer.XPos(FSize.Left() + FSize.Width() + ox);
    const int bottom = printer.YPos(FSize.Top() + FSize.Height() + oy);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TQRPrintable::PrintItem(int ox, int oy) {
    // Without a parent report, or with no printer object set on it, nothing is drawn and no error
    // is raised.
    if (TQRPrinter* printer = QRPrinter()) FFrame.Paint(*printer, DeviceArea(*printer, ox, oy));
}
