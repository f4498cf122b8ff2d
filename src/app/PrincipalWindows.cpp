// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's commands that open the other windows.
#include "app/Principal.h"

#include "app/Informations.h"
#include "app/Multiplier.h"
#include "app/ProgramForms.h"
#include "controls/ImageColorizer.h"

// The adjusted picture with the facts of the file last opened, whatever the pane shows now
// (a pasted picture keeps the old file's facts; with no file opened, only its size).
void TPrincipalForm::Image29Click() {
    TInformationForm* information = Forms().InformationForm;
    const TGraphic* adjusted = Image1->PictureProcessed().Graphic();
    if (!information || !adjusted) return;
    if (!information->FillFields(CurrentFileName(), adjusted)) {
        ShowCenteredDialog(QStringLiteral("Le fichier ") + CurrentFileName() +
                               QStringLiteral(" ne peut pas être lu."),
                           QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    information->ShowModal();
}

void TPrincipalForm::Image30Click() {
    if (TMultipleForm* batch = Forms().MultipleForm) batch->ShowModal();
}
void TPrincipalForm::Image26Click() {}
void TPrincipalForm::Image18Click() {}
