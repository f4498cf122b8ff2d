// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Shows the standard message box for text, of the given kind (information, question, …)
// with the given buttons, centred over owner (over the screen's available area when owner
// is nullptr), modally; returns the button pressed, or NoButton when the box was closed
// otherwise. Buttons read in French through the program's Qt translation. The help context
// is accepted for the callers' sake and not used.
QMessageBox::StandardButton ShowCenteredDialog(QWidget* owner, const QString& message,
                                               QMessageBox::Icon kind,
                                               QMessageBox::StandardButtons buttons,
                                               int helpContext = 0);
