// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's commands that open the other windows.
#include "app/Principal.h"

#include "app/Informations.h"
#include "app/Multiplier.h"
#include "app/Propos.h"
#include "app/Zooms.h"
#include "controls/ImageAdapter.h"
#include "controls/ImageColorizer.h"

// The adjusted picture with the facts of the file last opened, whatever the pane shows now
// (a pasted picture keeps the old file's facts; with no file opened, only its size).
void TPrincipalForm::Image29Click() {
    TInformationForm* information = FPeers.Information;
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
    if (TMultipleForm* batch = FPeers.Batch) batch->ShowModal();
}
// A copy of the adjusted picture, large; later changes here do not reach it.
void TPrincipalForm::Image26Click() {
    TViewForm* view = FPeers.View;
    const TPicture& adjusted = Image1->PictureProcessed();
    if (!view || adjusted.Empty()) return;
    view->Image1->SetPicture(&adjusted);
    view->ShowModal();
}

void TPrincipalForm::Image18Click() {
    if (TProposForm* about = FPeers.About) about->ShowModal();
}
