// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ProgramStart.h"

#include <QApplication>

#include "app/Principal.h"

int RunLumivel(int argc, char** argv) {
    RegisterProgramServices();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumivel"));
    QApplication::setApplicationDisplayName(kApplicationTitle);

    TFormPrincipal principal;
    principal.show();
    return QApplication::exec();
}
