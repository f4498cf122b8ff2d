// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QColor>
#include <QDialog>

class TTitlebar;

// The base of the windows shown modally from the main window: a fixed client area without
// a caption bar, a background colour, centred on the screen's available area when shown,
// closed by a right-click anywhere on it.
class TSecondaryForm : public QDialog {
    Q_OBJECT
public:
    TSecondaryForm(QWidget* parent, const QString& name, int clientWidth, int clientHeight,
                   const QColor& background);

    // Shows the window modally and returns when it closes; the window that was active
    // before is active again then, with its focused control.
    int ShowModal();

    // The window's caption hider (Visible false: no caption bar).
    TTitlebar* Titlebar1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
