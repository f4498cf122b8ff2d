// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ProgramStart.h"

#include <QApplication>

#include "app/Principal.h"
#include "core/Random.h"
#include "graphics/PictureFormats.h"
#include "pdf/PdfFonts.h"

void RegisterProgramServices() {
    static bool done = false;
    if (done) return;
    done = true;
    Randomize();
    RegisterStandardFonts();
    RegisterStandardPictureFormats();
}

int RunLumivel(int argc, char** argv) {
    RegisterProgramServices();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumivel"));
    QApplication::setApplicationDisplayName(kApplicationTitle);

    TFormPrincipal principal;
    principal.show();
    return QApplication::exec();
}
