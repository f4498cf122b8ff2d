// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/PrintCommand.h"

#include <QPrinterInfo>

#include "app/ImpressionImage.h"
#include "app/MessageText.h"
#include "app/Principal.h"
#include "controls/QRImageAdapter.h"

// Checks for a usable default printer and prints one picture through the main window's report,
// which has to hold the picture before it runs; a refused job and a thrown exception both end in a
// message box over that window.
bool PrinterAvailable() {
    QPrinterInfo printer;
    return TQuickRep::UsablePrinter(printer);
}

void PrintPicture(TPrincipalForm& form, const TPicture& picture) {
    TQuickReportImage* report = form.Peers().PrintReport;
    if (!report) return;
    report->QRImage1->SetPicture(&picture);
    try {
        if (!report->Print())
            form.ShowCenteredDialog(kNoPrinterMessage, QMessageBox::Warning, QMessageBox::Ok);
    } catch (const std::exception& failure) {
        form.ShowCenteredDialog(MessageText(failure.what()), QMessageBox::Critical,
                                QMessageBox::Ok);
    }
}
