// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/ExportLayouts.h"

#include "app/services/ProgramServices.h"

namespace {

void SetUpExportPage(TPRPage& page) {
    page.SetName("PRPage1");
    page.SetBounds(page.Left(), page.Top(), 794, 1123);
    // These margins leave 794 - 64 = 730 by 1123 - 52 = 1071, enough for the picture item, which
    // ends at (684, 1004).
    page.SetMarginTop(32);
    page.SetMarginLeft(32);
    page.SetMarginRight(32);
    page.SetMarginBottom(20);
}

void SetUpExportItem(TPRJpegImage& item, TWinControl* parent, bool sharedImage) {
    item.SetName("PRJpegImage1");
    item.SetParent(parent);
    item.SetBounds(44, 44, 640, 960);
    item.SetSharedImage(sharedImage);
    item.SetStretch(true);
}

} // namespace

TExportServices::TExportServices() {
    // Runs before the report and page are constructed, because members are built in the order of
    // their declaration and Services comes first in both layouts. Moving that member would break
    // this.
    RegisterProgramServices();
}

TSinglePictureLayout::TSinglePictureLayout() {
    PReport1.SetName("PReport1");
    PReport1.SetFileName("JpegImageExample.pdf");
    // The file names no person: no author, and the program as its creator.
    PReport1.SetAuthor("");
    PReport1.SetCreator("Lumivel");
    PReport1.SetUseOutlines(false);

    SetUpExportPage(PRPage1);
    PRLayoutPanel1.SetName("PRLayoutPanel1");
    PRLayoutPanel1.SetParent(&PRPage1);
    PRLayoutPanel1.SetAlign(alClient);
    SetUpExportItem(PRJpegImage1, &PRLayoutPanel1, true);
}

// Chains page, panel and item as parents, like the single layout. The item is declared last, so it
// is destroyed first, while its panel and page still exist.
TBatchLayout::TBatchLayout() {
    PReport1.SetName("PReport1");
    PReport1.SetFileName("default.pdf");
    PReport1.SetUseOutlines(true);

    SetUpExportPage(PRPage1);
    PRGridPanel1.SetName("PRGridPanel1");
    PRGridPanel1.SetParent(&PRPage1);
    PRGridPanel1.SetAlign(alClient);
    SetUpExportItem(PRJpegImage1, &PRGridPanel1, false);
}
