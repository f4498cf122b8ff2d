// SPDX-License-Identifier: GPL-2.0-or-later
// Where the document meets the outline tree and destinations.
#include "pdf/PdfDoc.h"
#include "pdf/PdfOutlines.h"

void TPdfDoc::MakeOutlineRoot() {
    FOutlineRoot = TPdfOutlineRoot::CreateRoot(this);
    FCatalog->Data()->SetReference("Outlines", FOutlineRoot->Data());
}

void TPdfDoc::PrepareOutlineRoot() {
    if (FUseOutlines && FOutlineRoot) FOutlineRoot->Prepare();
}

void TPdfCatalog::PrepareOpenAction() {
    if (FOpenAction)
        FData->SetEntry("OpenAction", FOpenAction->BuildArray());
    else
        FData->RemoveEntry("OpenAction");
}
