// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/PictureButton.h"

#include <QMouseEvent>
#include <QPainter>

// Draws an icon and turns a left press followed by a left release inside the square into OnClick.
// FPressed carries the state from the press to the release, and a press with another button clears
// it.
TPictureButton::TPictureButton(QWidget* parent, const QString& name, int left, int top,
                               const QString& iconPath, const QString& hint, bool showHint)
    : QWidget(parent), FIconPath(iconPath), FIcon(iconPath), FHint(hint), FShowHint(showHint) {
    setObjectName(name);
    setGeometry(left, top, 32, 32);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground); // transparent: the window shows around it
    if (showHint) setToolTip(hint);
}

void TPictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FIcon.paint(&painter, rect());
}

void TPictureButton::mousePressEvent(QMouseEvent* event) {
    FPressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TPictureButton::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the square abandons the click.
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    FPressed = false;
    QWidget::mouseReleaseEvent(event);
    // Emitted last, once the press is forgotten and the base class is done, so a handler that
    // opens a dialog finds no press pending.
    if (click) emit OnClick();
}
