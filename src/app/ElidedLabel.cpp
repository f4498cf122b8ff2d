// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ElidedLabel.h"

#include <QPainter>

// Keeps the whole text in QLabel and works out the shortened form on demand from the current font
// and width, so painting and the hint agree after a resize.
void TElidedLabel::SetWholeText(const QString& text) {
    setText(text);
    UpdateHint();
}

QString TElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void TElidedLabel::UpdateHint() {
    // An empty hint removes the one an earlier, longer text left.
    setToolTip(ShownText() == text() ? QString() : text());
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), static_cast<int>(alignment()), ShownText());
}

void TElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateHint();
}
