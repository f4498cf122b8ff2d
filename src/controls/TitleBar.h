// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QObject>

class QWidget;

// Removes or restores the caption bar of the window that owns it, keeping the window's
// client area. A window without a caption bar is a frameless window
// (Qt::FramelessWindowHint); the window manager then draws no caption and no border.
//
// Several hiders may sit on one window: the first one that hides removes the caption, the
// others find none. Only captions that a hider removed are restored: a window made
// frameless by its own design stays so. Tool windows, popups and splash screens are left
// alone.
class TTitlebar : public QObject {
    Q_OBJECT
public:
    // owner: the window concerned. An owner that is no window makes every operation do
    // nothing.
    explicit TTitlebar(QWidget* owner);

    bool Visible() const { return FVisible; }
    // Writing true restores the caption, writing false removes it; the operations run
    // before the value is stored, so they see the previous one. Windows write false in
    // their constructor, before they are first shown.
    void SetVisible(bool value);

    void HideCaption();
    void ShowCaption();

    // The height of the window's caption bar: what the window manager draws above the
    // client area, or the style's caption height where no window manager tells.
    static int CaptionHeight(const QWidget* window);

private:
    QWidget* OwnerWindow() const;

    bool FVisible = true;
};
