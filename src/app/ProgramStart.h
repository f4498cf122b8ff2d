// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// The application's title, shown by the desktop for the running program.
inline const QString kApplicationTitle = QStringLiteral("LUMIVEL 1.2");

// Program-wide registrations that must exist before any window: converters, fonts,
// the random generator's seed. Safe to call more than once.
void RegisterProgramServices();

// Starts the program: registrations, the application object and its title, the windows,
// and the event loop. Returns when the main window has been closed.
int RunLumivel(int argc, char** argv);
