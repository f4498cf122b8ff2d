// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/TitleBar.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {

// Set on a window whose caption a hider removed, so that only such captions come back.
constexpr char kCaptionHidden[] = "lumivelCaptionHidden";

bool IsToolWindow(const QWidget* window) {
    switch (window->windowType()) {
    case Qt::Tool:
    case Qt::ToolTip:
    case Qt::Popup:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

// Changing window flags hides a shown window; Qt keeps its client size and position.
void SetFrameless(QWidget* window, bool frameless) {
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::FramelessWindowHint, frameless);
    if (shown) window->show();
}

} // namespace

TTitlebar::TTitlebar(QWidget* owner) : QObject(owner) {}

QWidget* TTitlebar::OwnerWindow() const {
    auto* owner = qobject_cast<QWidget*>(parent());
    return owner && owner->isWindow() ? owner : nullptr;
}

void TTitlebar::SetVisible(bool value) {
    if (value)
        ShowCaption();
    else
        HideCaption();
    FVisible = value;
}

int TTitlebar::CaptionHeight(const QWidget* window) {
    if (window->isVisible()) {
        const int top = window->geometry().top() - window->frameGeometry().top();
        const int bottom = window->frameGeometry().bottom() - window->geometry().bottom();
        if (top > bottom) return top - bottom;
    }
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

void TTitlebar::HideCaption() {
    QWidget* window = OwnerWindow();
    if (!window || IsToolWindow(window)) return;
    if (window->windowFlags() & Qt::FramelessWindowHint) return; // nothing to hide
    const int caption = CaptionHeight(window);
    SetFrameless(window, true);
    window->setProperty(kCaptionHidden, true);
    // A hider whose Visible is already false keeps the window's outer height, so the
    // client area takes the caption's place.
    if (!FVisible) window->resize(window->width(), window->height() + caption);
    window->update();
}

void TTitlebar::ShowCaption() {
    if (FVisible) return; // the caption is shown
    QWidget* window = OwnerWindow();
    if (!window || IsToolWindow(window)) return;
    if (!(window->windowFlags() & Qt::FramelessWindowHint)) return;
    if (!window->property(kCaptionHidden).toBool()) return; // frameless by design
    SetFrameless(window, false);
    window->setProperty(kCaptionHidden, QVariant());
    window->update(); // the caption comes above the kept client area
}
