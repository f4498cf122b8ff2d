// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "app/services/ProgramServices.h"

class QCoreApplication;
class TInformationForm;
class TMultipleForm;
class TPrincipalForm;
class TProposForm;
class TQuickReportImage;
class TViewForm;

// The application's title, shown by the desktop for the running program.
inline const QString kApplicationTitle = QStringLiteral("LUMIVEL 1.2");

// Loads Qt's own French translation, so that standard buttons and dialogs read in French
// (Oui, Non, Annuler). False when the translation is not installed.
bool InstallFrenchTranslation(QCoreApplication& app);

// Makes French the program's locale whatever the session's says: the formats of Qt's own
// dialogs (sizes, dates) follow the session's locale, which is read when the application
// object is made, so this runs before it.
void UseFrenchLocale();

// The program's six windows, created in their fixed order (main window, batch window, print
// report, information window, zoom window, about window), each given the others it uses.
// The other windows belong to the main window, so they stay above it and go with it.
class TProgramWindows {
public:
    TProgramWindows();
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    TPrincipalForm& Principal() { return *FPrincipal; }
    TMultipleForm& Batch() { return *FBatch; }
    TQuickReportImage& PrintReport() { return *FPrintReport; }
    TInformationForm& Information() { return *FInformation; }
    TViewForm& View() { return *FView; }
    TProposForm& About() { return *FAbout; }

private:
    std::unique_ptr<TPrincipalForm> FPrincipal;
    // Children of the main window.
    TMultipleForm* FBatch = nullptr;
    TQuickReportImage* FPrintReport = nullptr;
    TInformationForm* FInformation = nullptr;
    TViewForm* FView = nullptr;
    TProposForm* FAbout = nullptr;
};

// The information window shows the batch window's chosen picture and opens on its
// information command.
void ConnectBatchToInformation(TMultipleForm& batch, TInformationForm& information);

// "lumivel PICTURE": the picture named after the program (arguments as the application
// gives them) opens in the shown main window as the open command would, with its message
// when it cannot be read.
void OpenPictureOfArguments(TPrincipalForm& principal, const QStringList& arguments);

// Starts the program: registrations, the application object and its title, the windows,
// and the event loop. Returns when the main window has been closed.
int RunLumivel(int argc, char** argv);
