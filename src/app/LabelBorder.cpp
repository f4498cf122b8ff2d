// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/LabelBorder.h"

#include <QPainter>

// Draws a label and then an outline over it. Each setter stores its value, updates the shared pen
// if the pen carries that value, and repaints at once, so paintEvent needs only FPen and
// FShowBorder.
TLabelBorder::TLabelBorder(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    resize(145, 25);
}

void TLabelBorder::SetBorderColor(const QColor& value) {
    FBorderColor = value;
    FPen.setColor(value);
    repaint();
}

void TLabelBorder::SetBorderWidth(int value) {
    FBorderWidth = value;
    FPen.setWidth(value);
    repaint();
}

void TLabelBorder::SetBorderpenstyle(Qt::PenStyle value) {
    FBorderpenstyle = value;
    FPen.setStyle(value);
    repaint();
}

void TLabelBorder::SetShowBorder(bool value) {
    FShowBorder = value;
    repaint();
}

void TLabelBorder::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!FShowBorder) return;
    QPainter painter(this);
    painter.setPen(FPen);
    painter.setBrush(Qt::NoBrush);
    // The pen's width lies inside the outline, as far as it reaches.
    const qreal half = FPen.widthF() / 2;
    // With a pen of width 4 on 145 x 25 pixels, half is 2 and the rectangle 141 x 21, so the
    // stroke reaches the label's edges without being cut off.
    painter.drawRect(QRectF(half, half, width() - FPen.widthF(), height() - FPen.widthF()));
}
