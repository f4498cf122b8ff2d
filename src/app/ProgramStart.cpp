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
#include "app/Propos.h"
#include "app/Zooms.h"
#include "controls/HHComp.h"
#include "controls/ImageAdapter.h"

// Brings the program up: the French locale first, then the application object, its translation,
// the windows and the event loop. The main window owns the five others, and signals carry requests
// between them, so the batch and about windows never call the windows that answer them. A missing
// translation is no obstacle to starting, since the result here is ignored by the start routine.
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

void ConnectBatchToInformation(TMultipleForm& batch, TInformationForm& information) {
    // Naming the information window as context ends the connection when either window goes, so the
    // captured reference is not used afterwards.
    QObject::connect(&batch, &TMultipleForm::PictureChosen, &information,
                     [&information](const QString& path, const TGraphic* picture) {
                         information.FillFields(path, picture);
                     });
    QObject::connect(&batch, &TMultipleForm::InformationRequested, &information,
                     [&information](const TPicture& picture) {
                         // The picture has to be set first, because ShowModal returns only once
                         // the window is closed.
                         information.Image1->SetPicture(&picture);
                         information.ShowModal();
                     });
}

void UseFrenchLocale() {
    // LC_ALL overrides LANG and the other LC_ variables; setDefault covers the QLocale objects the
    // program makes without naming a locale.
    qputenv("LC_ALL", "fr_FR.UTF-8");
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

TProgramWindows::TProgramWindows() {
    // Must come first, as it is the parent of the others, which Qt deletes with it; the raw
    // pointers therefore own nothing.
    FPrincipal = std::make_unique<TPrincipalForm>();
    FBatch = new TMultipleForm(FPrincipal.get());
    FPrintReport = new TQuickReportImage(FPrincipal.get());
    FInformation = new TInformationForm(FPrincipal.get());
    FView = new TViewForm(FPrincipal.get());
    FAbout = new TProposForm(FPrincipal.get());
    FPrincipal->SetPeers({FBatch, FPrintReport, FInformation, FView, FAbout});
    ConnectBatchToInformation(*FBatch, *FInformation);
    QObject::connect(FAbout, &TProposForm::HelpRequested, FPrincipal.get(),
                     &TPrincipalForm::Image33Click);
    QObject::connect(FAbout, &TProposForm::LicenceRequested, FPrincipal.get(), [this] {
        FPrincipal->HHComp1->ShowText(QStringLiteral("Licence publique générale GNU"),
                                      TProposForm::LicenceText());
    });
}

// Defined here, where TPrincipalForm is a complete type, as unique_ptr needs to delete it; the
// header only declares the class.
TProgramWindows::~TProgramWindows() = default;

int RunLumivel(int argc, char** argv) {
    RegisterProgramServices();
    UseFrenchLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumivel"));
    // The title the desktop shows for the program is its main window's, "LUMIVEL 1.2". No
    // display name is set: Qt would append it to the titles of the open and save dialogs.
    InstallFrenchTranslation(app);

    // Declared after app, so the windows are destroyed before the application object that widgets
    // depend on.
    TProgramWindows windows;
    TPrincipalForm& principal = windows.Principal();
    principal.show();
    OpenPictureOfArguments(principal, QApplication::arguments());
    return QApplication::exec();
}

void OpenPictureOfArguments(TPrincipalForm& principal, const QStringList& arguments) {
    // Entry 0 is the program's own name, so "lumivel a.jpg b.jpg" opens a.jpg and ignores b.jpg.
    if (arguments.size() > 1) principal.OpenPictureFile(arguments.at(1));
}
