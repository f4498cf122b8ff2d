// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ProgramStart.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/ImpressionImage.h"
#include "app/Informations.h"
#include "app/Multiplier.h"
#include "app/Principal.h"
#include "app/ProgramForms.h"
#include "app/Propos.h"
#include "app/Zooms.h"

TProgramForms& Forms() {
    static TProgramForms forms;
    return forms;
}

bool InstallFrenchTranslation(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

TProgramWindows::TProgramWindows() {
    TProgramForms& forms = Forms();
    FPrincipal = std::make_unique<TPrincipalForm>();
    forms.PrincipalForm = FPrincipal.get();
    forms.MultipleForm = new TMultipleForm(FPrincipal.get());
    forms.QuickReportImage = new TQuickReportImage(FPrincipal.get());
    forms.InformationForm = new TInformationForm(FPrincipal.get());
    forms.ViewForm = new TViewForm(FPrincipal.get());
    forms.ProposForm = new TProposForm(FPrincipal.get());
}

TProgramWindows::~TProgramWindows() {
    FPrincipal.reset();
    Forms() = TProgramForms{};
}

int RunLumivel(int argc, char** argv) {
    RegisterProgramServices();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumivel"));
    // The title the desktop shows for the program is its main window's, "LUMIVEL 1.2". No
    // display name is set: Qt would append it to the titles of the open and save dialogs.
    InstallFrenchTranslation(app);

    TProgramWindows windows;
    TPrincipalForm& principal = windows.Principal();
    principal.show();
    // "lumivel PICTURE" opens the picture as the open command would.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) principal.OpenPictureFile(arguments.at(1));
    return QApplication::exec();
}
