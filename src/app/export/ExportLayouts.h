// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The two export page layouts with the settings the windows store for them, so that
// the windows and lumivel-pdf print through the same components. Making one registers
// the program's services first (fonts, converters, readers), which its page needs.

#include "report/PRJpegImage.h"
#include "report/PRPages.h"
#include "report/PReport.h"

// Registers the program's services when made; the first member of each layout.
struct TExportServices {
    TExportServices();
};

// The main window's one-page export: a 794 x 1123 page (A4 at 96 pixels per inch),
// margins 32, 32, 32 and 20, a layout panel aligned to the page's client area, and the
// JPEG item at (44, 44), 640 x 960, with one shared image. Author empty, Creator
// "Lumivel", no outlines.
struct TSinglePictureLayout {
    TSinglePictureLayout();

    TExportServices Services;
    TPReport PReport1;
    TPRPage PRPage1;
    TPRLayoutPanel PRLayoutPanel1;
    TPRJpegImage PRJpegImage1;
};

// The batch window's export: the same page with a one-cell grid panel aligned to its
// client area and the JPEG item at (44, 44) in the cell, a new image on every page;
// outlines on (an outline root without entries), no information texts.
struct TBatchLayout {
    TBatchLayout();

    TExportServices Services;
    TPReport PReport1;
    TPRPage PRPage1;
    TPRGridPanel PRGridPanel1;
    TPRJpegImage PRJpegImage1;
};
