// SPDX-License-Identifier: GPL-2.0-or-later
// Where the document meets the outline tree and destinations. The outline
// classes come with the outline family; until they do, a document cannot be
// started with outlines and the catalog carries no open action.
#include "pdf/PdfDoc.h"

void TPdfDoc::MakeOutlineRoot() {
    throw EPdfInvalidOperation("StartDocument --outlines are not available in this build.");
}

void TPdfDoc::PrepareOutlineRoot() {}

void TPdfCatalog::PrepareOpenAction() { FData->RemoveEntry("OpenAction"); }
