// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The batch window's export list and file: which files of a folder become pages, in
// which order, and where the PDF goes.

#include <string>
#include <vector>

#include "app/export/PictureExport.h"

// The patterns of the export list, matched without regard to case.
inline constexpr const char* kExportMask =
    "*.BMP;*.GIF;*.JPG;*.PCD;*.PCX;*.PNG;*.PSD;*.PSP;*.TGA;*.TIF;";

// Whether the name matches one of the mask's patterns ('*' any run, '?' one character),
// without regard to case.
bool MatchesFileMask(const std::string& name, const std::string& mask);

// The names (without folder) of the folder's normal files that match kExportMask,
// sorted by name without regard to case. Hidden files (a leading dot) and folders are
// left out. An unreadable folder gives an empty list.
std::vector<std::string> ExportList(const std::string& folder);

// The folder's own name: its last path component ("Plage" for /photos/Plage/).
std::string FolderOwnName(const std::string& folder);
// Where the folder's PDF goes: inside it, named after it ("/photos/Plage/Plage.pdf").
std::string FolderPdfPath(const std::string& folder);

// Exports the folder's list into FolderPdfPath at the quality; see ExportPictureFiles.
int ExportFolder(TBatchLayout& layout, const std::string& folder, int quality,
                 const TExportProgress& onPage = {});
