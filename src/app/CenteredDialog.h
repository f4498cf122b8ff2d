// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QRect;
class QWidget;

// The available area of the screen the window is on (the primary screen's before it has
// one); an empty rectangle when there is no screen at all.
QRect AvailableScreenArea(const QWidget* window);
// Moves the window so that its frame is centred in area; nothing when area is empty.
void CentreIn(QWidget* window, const QRect& area);
// Centres the window on its screen's available area.
void CentreOnScreen(QWidget* window);
// Centres the window on its screen's available area whenever it shows, once it has
// taken its final size.
void CentreOnScreenWhenShown(QWidget* window);

// Shows the standard message box for text, of the given kind (information, question, …)
// with the given buttons, centred over owner (over the screen's available area when owner
// is nullptr), modally; returns the button pressed, or NoButton when the box was closed
// otherwise. Buttons read in French through the program's Qt translation. A help context
// other than hcNone is the box's own: F1 in it opens that page of the help.
QMessageBox::StandardButton ShowCenteredDialog(QWidget* owner, const QString& message,
                                               QMessageBox::Icon kind,
                                               QMessageBox::StandardButtons buttons,
                                               int helpContext = 0);

// Runs a window's command; a failure it does not handle itself is shown in the message box
// above, critical, with the failure's text, over owner.
void RunWindowCommand(QWidget* owner, const std::function<void()>& command);
