// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's print commands.
#include "app/Principal.h"
#include "app/PrintCommand.h"
#include "controls/HelpContexts.h"
#include "controls/ImageAdapter.h"
#include "controls/ImageColorizer.h"

// Prints the left pane's source picture, as loaded or pasted, without the adjustments.
void TPrincipalForm::Image14Click() {
    const TPicture& source = Image1->PictureOriginal();
    if (source.Empty()) return;
    if (!PrinterAvailable()) {
        ShowCenteredDialog(kNoPrinterMessage, QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    if (ShowCenteredDialog(kPrintQuestion, QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No, hcImpression) != QMessageBox::Yes)
        return;
    PrintPicture(*this, source);
}

// Prints the right pane's picture, without asking.
void TPrincipalForm::Image22Click() {
    if (Image2->Picture().Empty()) return;
    PrintPicture(*this, Image2->Picture());
}
