// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/PictureButton.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

// UpdateToolTip comes last because it reads the hint, the ShowHint flag and the shortcut, which is
// still null at this point.
TPictureButton::TPictureButton(QWidget* parent, const QString& name, int left, int top,
                               const QString& iconPath, const QString& hint, bool showHint)
    : QWidget(parent), FIconPath(iconPath), FIcon(iconPath), FHint(hint), FShowHint(showHint) {
    setObjectName(name);
    setGeometry(left, top, 32, 32);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground); // transparent: the window shows around it
    // Reached by Tab only: a mouse click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(hint.trimmed());
    UpdateToolTip();
}

void TPictureButton::SetShortcut(const QKeySequence& keys) {
    // The QShortcut is made once and later calls only change its key; connecting again would emit
    // OnClick twice for one key press.
    if (!FShortcut) {
        FShortcut = new QShortcut(this);
        FShortcut->setContext(Qt::WindowShortcut);
        connect(FShortcut, &QShortcut::activated, this, &TPictureButton::OnClick);
    }
    FShortcut->setKey(keys);
    UpdateToolTip();
}

QKeySequence TPictureButton::Shortcut() const {
    return FShortcut ? FShortcut->key() : QKeySequence();
}

void TPictureButton::SetDecorative() {
    // This only takes the button out of the Tab order; a left click still emits OnClick.
    setFocusPolicy(Qt::NoFocus);
}

void TPictureButton::UpdateToolTip() {
    if (!FShowHint) {
        setToolTip(QString());
        return;
    }
    const QKeySequence keys = Shortcut();
    // No space is put before the bracket, so the hint brings its own: "Ouvrir " with Ctrl+O
    // becomes "Ouvrir (Ctrl+O) ".
    setToolTip(keys.isEmpty() ? FHint
                              : FHint + QStringLiteral("(") +
                                    keys.toString(QKeySequence::NativeText) + QStringLiteral(") "));
}

void TPictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FIcon.paint(&painter, rect());
    if (hasFocus() && FKeyboardFocus) {
        // Where the keyboard is: a dotted frame around the picture.
        QPen pen(Qt::white, 1, Qt::DotLine);
        painter.setPen(pen);
        // A 1-pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
        // shrunk by one to keep the right and bottom edges inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TPictureButton::mousePressEvent(QMouseEvent* event) {
    // Set anew by each press: pressing another button while the left one is held cancels the
    // click.
    FPressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TPictureButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the button does not count, so the user can back out by dragging away.
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    FPressed = false;
    QWidget::mouseReleaseEvent(event);
    // Emitted last, once the pressed state is reset and the base class has run, so a handler finds
    // the button at rest.
    if (click) emit OnClick();
}

void TPictureButton::focusInEvent(QFocusEvent* event) {
    // Focus gained for another reason, such as the window becoming active again, shows no dotted
    // frame.
    FKeyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(event);
}

void TPictureButton::focusOutEvent(QFocusEvent* event) {
    FKeyboardFocus = false;
    QWidget::focusOutEvent(event);
}

void TPictureButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A key held down clicks once, as its repeats are skipped. The keypad flag is masked out
        // because the keypad's Enter carries it; with Ctrl, Shift or Alt the key is not a click.
        if (!event->isAutoRepeat() &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            emit OnClick();
            return;
        }
        break;
    default:
        break;
    }
    // The base class ignores keys it does not use, which lets them go on to the parent widget.
    QWidget::keyPressEvent(event);
}
