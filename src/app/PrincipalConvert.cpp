// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's conversion, PDF and clipboard commands. The left pane hands on its
// adjusted picture (its source for paste and cut); the right pane its picture.
#include "app/Principal.h"

#include "app/CenteredDialog.h"
#include "app/PaneClipboard.h"
#include "app/PdfCommands.h"
#include "controls/ImageAdapter.h"
#include "controls/ImageColorizer.h"

TPdfCommands& TPrincipalForm::PdfCommands() {
    if (!FPdfCommands) FPdfCommands = new TPdfCommands(this);
    return *FPdfCommands;
}

void TPrincipalForm::Image20Click() {
    RunWindowCommand(
        this, [this] { PdfCommands().Convert(Image1->PictureProcessed(), Image2->Picture()); });
}

void TPrincipalForm::Image23Click() {
    RunWindowCommand(this, [this] {
        PdfCommands().SaveAsPdf(Image1->PictureProcessed(), Image2->Picture(), CurrentFileName());
    });
}

void TPrincipalForm::Image16Click() {
    RunWindowCommand(this,
                     [this] { PdfCommands().ExportPicture(Image2->Picture(), CurrentFileName()); });
}

void TPrincipalForm::Image32Click() {
    RunWindowCommand(this, [this] { CopyPictureToClipboard(Image1->PictureProcessed()); });
}

// The adjusted picture goes to the clipboard; the source empties, and the adjusted picture
// with it. The sliders stay where they are.
void TPrincipalForm::Image4Click() {
    Image32Click();
    Image1->PictureOriginal().Clear();
}

// The control makes the clipboard's picture its 24-bit source and adjusts it with the
// sliders' values.
void TPrincipalForm::Image5Click() {
    RunWindowCommand(this, [this] { PasteClipboardInto(Image1->PictureOriginal()); });
}

void TPrincipalForm::Image9Click() {
    RunWindowCommand(this, [this] { CopyPictureToClipboard(Image2->Picture()); });
}

void TPrincipalForm::Image7Click() {
    Image9Click();
    Image2->Picture().Clear();
}

void TPrincipalForm::Image10Click() {
    RunWindowCommand(this, [this] { PasteClipboardInto(Image2->Picture()); });
}
