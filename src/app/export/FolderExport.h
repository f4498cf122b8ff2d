// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The batch window's export list and file: which files of a folder become pages, in
// which order, and where the PDF goes.
//
// How the batch window uses it (lumivel-pdf --folder does the same without a window):
//
//     TPageArrangement pages;                                // thumbnails = pages, same order
//     pages.Reset(PageSourcesOf(ExportPaths(folder)));       // the user moves, turns, removes
//     TExportOptions options;
//     options.Quality = TrackBarSCALER->value();
//     options.OnPage = [&](int page, int count, const std::string&) {
//         progress.setMaximum(count); // "page n of N"
//         progress.setValue(page);    // a modal dialog processes events
//     };
//     options.Cancelled = [&] {
//         QCoreApplication::processEvents();
//         return progress.wasCanceled();
//     };
//     layout.PReport1.SetFileName(...); // ExportPictureFiles sets it again
//     try {
//         ExportPages(layout, pages.Pages(), FolderPdfPath(folder), options);
//         // "Le fichier " + FolderPdfName(folder) + " a été créé ..."
//     } catch (const EExportCancelled&) {    // nothing written, no message
//     } catch (const EExportPictureError& e) { // nothing written; name e.FileName()
//     }                                        // others: the error box
//
// Both callbacks run on the thread that called the export (the window's), between pages,
// while a page is awaited and while the file is written, so the window may paint and
// answer its cancel button there. Decoding and encoding happen on worker threads that never
// touch the layout. Call ExportPaths once and export that very list, so that a file added
// meanwhile cannot give a page without a thumbnail.

#include <string>
#include <vector>

#include "app/export/PictureExport.h"

// The patterns of the export list, matched without regard to case: every listed extension
// of the formats the batch export takes, the longer names cameras and scanners give (.jpeg,
// .jpe, .tiff) among them: "*.BMP;*.GIF;*.JPG;...;".
const std::string& ExportMask();

// Whether the name matches one of the mask's patterns ('*' any run, '?' one character),
// without regard to case.
bool MatchesFileMask(const std::string& name, const std::string& mask);

// The names (without folder) of the folder's normal files that match ExportMask(), in
// natural order without regard to case (photo2 before photo10, A before b). Hidden files
// (a leading dot) and folders are left out. An unreadable folder gives an empty list.
std::vector<std::string> ExportList(const std::string& folder);
// The same files with the folder in front: the thumbnails and the pages, in order.
std::vector<std::string> ExportPaths(const std::string& folder);

// The folder's own name: its last path component ("Plage" for /photos/Plage/); empty for
// the root folder.
std::string FolderOwnName(const std::string& folder);
// The name of the folder's PDF: "Plage.pdf"; "racine.pdf" for the root folder, whose
// own name is empty and would give the hidden ".pdf".
std::string FolderPdfName(const std::string& folder);
// Where the folder's PDF goes: inside it ("/photos/Plage/Plage.pdf", "/racine.pdf").
std::string FolderPdfPath(const std::string& folder);

// Exports every page of ExportPaths(folder) into FolderPdfPath(folder); see ExportPictureFiles.
int ExportFolder(TBatchLayout& layout, const std::string& folder, const TExportOptions& options);
int ExportFolder(TBatchLayout& layout, const std::string& folder, int quality,
                 const TExportProgress& onPage = {});
