// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The pages of a multi-page export, one entry per page: the picture file, which of its pages
// (a multi-page TIFF gives several), and the quarter turns the user asked for. The folder
// export, lumivel-pdf's list of pictures and the batch window's arranged grid all describe
// their pages this way, and every way of making a page honours all three fields.
//
//     PageSourcesOf({"/scans/a.jpg", "/scans/b.tif"})   // b.tif holds 2 pages
//     -> {"/scans/a.jpg", 0, 0}, {"/scans/b.tif", 0, 0}, {"/scans/b.tif", 1, 0}
//
//     sources[0].QuarterTurns = TurnedQuarters(sources[0].QuarterTurns, -1);   // now 3
//
// A page without turns is made exactly as before pages could be turned: the same bytes. A
// turned page is the picture turned first, then fitted and centred on its page by the same
// rule as an upright picture of the turned size.

#include <string>
#include <vector>

struct TPageSource {
    // The picture file.
    std::string FileName;
    // The page of the file: the directory of a TIFF file as PicturePages lists it; 0 for
    // every other file.
    int Page = 0;
    // Quarter turns clockwise, 0 to 3.
    int QuarterTurns = 0;

    bool operator==(const TPageSource&) const = default;
};
using TPageSources = std::vector<TPageSource>;

// The pages of the files, in the order given and, within a file, in the file's order (see
// PicturePages); none turned. Reads only the directories of TIFF files.
TPageSources PageSourcesOf(const std::vector<std::string>& fileNames);

// The quarter turns after turning by delta quarters (positive clockwise): 0 to 3.
int TurnedQuarters(int quarterTurns, int delta);

// The file names of the pages, in page order (a file once per page).
std::vector<std::string> PageFileNames(const TPageSources& sources);
