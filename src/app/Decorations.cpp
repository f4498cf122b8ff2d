// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Decorations.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/Fonts.h"

// Holds the look shared by panels and labels, an SVG picture widget and a clickable label. Colours
// are set through a copy of the widget's palette that is then put back, so the other roles keep
// their values. TLinkLabel switches its text colour as the mouse enters and leaves, and pairs a
// left press with a release before it signals a click.
void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(widget->backgroundRole(), colour);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

void SetPanelLabelLook(QLabel* label, const QString& name, const QRect& box,
                       Qt::Alignment alignment) {
    label->setObjectName(name);
    label->setGeometry(box);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setFont(MsSansSerifFont(11));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
}

TArtwork::TArtwork(QWidget* parent, const QString& name, const QRect& bounds,
                   const QString& svgPath)
    : QWidget(parent), FSvgPath(svgPath), FRenderer(svgPath) {
    setObjectName(name);
    setGeometry(bounds);
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks and right-clicks belong to the window below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TArtwork::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is scaled to the whole widget, whatever the SVG's own size.
    FRenderer.render(&painter, QRectF(rect()));
}

TLinkLabel::TLinkLabel(QWidget* parent, const QString& name, const QString& text,
                       const QColor& colour, const QColor& hoverColour)
    : QLabel(text, parent), FColour(colour), FHoverColour(hoverColour) {
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    SetTextColour(colour);
}

void TLinkLabel::SetTextColour(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
    SetTextColour(FHoverColour);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event) {
    SetTextColour(FColour);
    QLabel::leaveEvent(event);
}

// A left press is only remembered here, not passed to QLabel; other buttons go on to the base
// class.
void TLinkLabel::mousePressEvent(QMouseEvent* event) {
    FPressed = event->button() == Qt::LeftButton;
    if (!FPressed) QLabel::mousePressEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the label too, so sliding off it before letting go cancels the
    // click.
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Cleared before the signal, so a handler finds the label ready for the next press.
    FPressed = false;
    if (click)
        emit OnClick();
    else
        QLabel::mouseReleaseEvent(event);
}
