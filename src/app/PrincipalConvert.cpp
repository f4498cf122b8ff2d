// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's conversion, PDF and clipboard commands.
#include "app/Principal.h"

#include "app/PaneClipboard.h"
#include "app/PdfCommands.h"
#include "controls/ImageAdapter.h"

TPdfCommands& TPrincipalForm::PdfCommands() {
    if (!FPdfCommands) FPdfCommands = new TPdfCommands(this);
    return *FPdfCommands;
}

void TPrincipalForm::Image20Click() {}
void TPrincipalForm::Image23Click() {}

void TPrincipalForm::Image16Click() {
    PdfCommands().Run([this] { PdfCommands().ExportPicture(Image2->Picture()); });
}

void TPrincipalForm::Image4Click() {}
void TPrincipalForm::Image32Click() {}
void TPrincipalForm::Image5Click() {}

void TPrincipalForm::Image7Click() {
    Image9Click();
    Image2->Picture().Clear();
}

void TPrincipalForm::Image9Click() {
    CopyPictureToClipboard(Image2->Picture());
}

void TPrincipalForm::Image10Click() {
    PasteClipboardInto(Image2->Picture());
}
