// SPDX-License-Identifier: GPL-2.0-or-later
#include "printing/QRBand.h"

#include <algorithm>

#include <QPainter>

#include "printing/QRPrinter.h"

// Draws one band of a report: fills its area, lets each visible, enabled item draw itself clipped
// to that area, then draws the frame around what is left of the band.
TQRBand::TQRBand(TComponent* owner) : TWinControl(owner) {
    SetColor(Qt::white);
}

void TQRBand::PrintBand(TQRPrinter& printer, int left, int top, double bottomLimit) {
    const double bottom = std::min(top + FSize.Height(), bottomLimit);
    // A band that starts at or below bottomLimit draws nothing, not even its frame.
    if (bottom <= top) return;
    const QRect area(QPoint(printer.XPos(left), printer.YPos(top)),
                     QPoint(printer.XPos(left + FSize.Width()) - 1, printer.YPos(bottom) - 1));
    QPainter& canvas = printer.Canvas();
    canvas.save();
    canvas.setClipRect(area, Qt::IntersectClip);
    canvas.fillRect(area, Color());
    for (int i = 0; i < ControlCount(); ++i) {
        auto* item = dynamic_cast<TQRPrintable*>(Control(i));
        if (item && item->Visible() && item->Enabled()) item->PrintItem(left, top);
    }
    canvas.restore();
    // Drawn after restore() because a wide pen is centred on the edge, and the clip would cut off
    // its outer half.
    FFrame.Paint(printer, area);
}
