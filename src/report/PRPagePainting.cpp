// SPDX-License-Identifier: GPL-2.0-or-later
// How pages and panels look in a window or a layout editor; printing never paints.
#include <QPainter>
#include <QString>

#include "report/PRPages.h"

namespace {

// Paints the on-screen look of pages, panels and grids in these few colours. Each Paint method
// lays down its background first, then the ruler, and finally names or outlines, because later
// strokes cover earlier ones. The ruler is shared: a page starts it at its own corner, while
// panels and grids first ask OriginOnPage for their offset.
const QColor kSilver(192, 192, 192);
const QColor kLightGrey(239, 239, 239);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kHighlight(255, 255, 255);
const QColor kShadow(160, 160, 160);

// Half-centimetre lines at 96 pixels per inch (378 pixels make 10 cm), alternately solid
// and dotted, starting solid. (offsetX, offsetY) is the control's position on the page,
// so that a panel's lines continue the page's.
void PaintRuler(QPainter& painter, int width, int height, int offsetX, int offsetY) {
    // Width 0 makes a cosmetic pen, which stays one pixel wide however the painter is scaled.
    QPen solid(kSilver, 0, Qt::SolidLine);
    QPen dotted(kSilver, 0, Qt::DotLine);
    for (int k = 1;; ++k) {
        int x = k * 378 / 20 - offsetX;
        if (x >= width) break;
        // Lines left of the control or on its edge are skipped, but k still advances, so the solid
        // and dotted order stays that of the page.
        if (x <= 0) continue;
        painter.setPen(k % 2 == 1 ? solid : dotted);
        painter.drawLine(x, 0, x, height - 1);
    }
    for (int k = 1;; ++k) {
        int y = k * 378 / 20 - offsetY;
        if (y >= height) break;
        if (y <= 0) continue;
        painter.setPen(k % 2 == 1 ? solid : dotted);
        painter.drawLine(0, y, width - 1, y);
    }
}

void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
    // The oversized box only anchors the text at its top-left corner; long names are neither
    // wrapped nor cut to it.
    painter.drawText(QRect(x, y, 10000, 10000), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     text);
}

void PaintRaisedFrame(QPainter& painter, int width, int height) {
    painter.setPen(QPen(kHighlight, 0));
    painter.drawLine(0, 0, width - 1, 0);
    painter.drawLine(0, 0, 0, height - 1);
    // The shadow is drawn second and so takes the two corners it shares with the highlight.
    painter.setPen(QPen(kShadow, 0));
    painter.drawLine(width - 1, 0, width - 1, height - 1);
    painter.drawLine(0, height - 1, width - 1, height - 1);
}

} // namespace

void TPRPage::Paint(QPainter& painter) {
    // The frame stays visible around the white paper.
    PaintRaisedFrame(painter, Width(), Height());
    painter.fillRect(kBevelWidth, kBevelWidth, Width() - 2 * kBevelWidth,
                     Height() - 2 * kBevelWidth, Qt::white);
    PaintRuler(painter, Width(), Height(), 0, 0);

    QFont font = painter.font();
    QFont small = font;
    small.setPointSize(8);
    painter.setFont(small);
    painter.setPen(kSilver);
    for (int n = 0;; ++n) {
        // Centimetre marks, one pixel past the ruler line: 1, 38, 76 and 379 for n = 10. A 596 x
        // 842 page shows 0 to 15 across and 0 to 22 down, so the loop runs until both directions
        // are used up.
        int pos = n * 378 / 10 + 1;
        if (pos >= Width() && pos >= Height()) break;
        if (pos < Width()) DrawTextAt(painter, pos, 1, QString::number(n));
        if (pos < Height()) DrawTextAt(painter, 1, pos, QString::number(n));
    }
    // The small font was for the numbers only; the name is drawn in the painter's own font.
    painter.setFont(font);
    painter.setPen(Qt::black);
    DrawTextAt(painter, 4, 4, QString::fromStdString(Name()));
}

void TPRPanel::Paint(QPainter& painter) {
    painter.fillRect(0, 0, Width(), Height(), Qt::white);
    int x = 0, y = 0;
    OriginOnPage(this, x, y);
    PaintRuler(painter, Width(), Height(), x, y);
    painter.setPen(Qt::black);
    DrawTextAt(painter, 2, 2, QString::fromStdString(Name()));
    painter.setPen(QPen(kGreen, 0, Qt::DotLine));
    // Without this, a brush left in the painter would fill the rectangle over the ruler and the
    // name.
    painter.setBrush(Qt::NoBrush);
    // An outline one pixel wide covers one pixel more than the size given, hence the - 1.
    painter.drawRect(0, 0, Width() - 1, Height() - 1);
}

void TPRGridPanel::Paint(QPainter& painter) {
    const int width = Width();
    const int height = Height();
    // With several cells the grid is grey and only the template cell, at the top left, is white.
    // The white area uses the same integer division as AlignControls.
    if (FColCount * FRowCount > 1) painter.fillRect(0, 0, width, height, kLightGrey);
    painter.fillRect(0, 0, width / FColCount, height / FRowCount, Qt::white);
    int x = 0, y = 0;
    OriginOnPage(this, x, y);
    PaintRuler(painter, width, height, x, y);

    painter.setPen(QPen(kBlue, 0, Qt::DotLine));
    for (int i = 0; i <= FRowCount; ++i) {
        // The same arithmetic as in the grid's Print, so the lines show where the cells will
        // start. The last one would fall just outside and is moved in: a height of 100 in 3 rows
        // gives 0, 33, 66 and 99.
        int line = static_cast<int>(static_cast<double>(height * i) / FRowCount);
        if (line == height) --line;
        painter.drawLine(0, line, width - 1, line);
    }
    for (int i = 0; i <= FColCount; ++i) {
        int line = static_cast<int>(static_cast<double>(width * i) / FColCount);
        if (line == width) --line;
        painter.drawLine(line, 0, line, height - 1);
    }
}
