// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

#include "app/services/ProgramServices.h"

// The application's title, shown by the desktop for the running program.
inline const QString kApplicationTitle = QStringLiteral("LUMIVEL 1.2");

// Starts the program: registrations, the application object and its title, the windows,
// and the event loop. Returns when the main window has been closed.
int RunLumivel(int argc, char** argv);
