// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// From picture files to PDF files, as the windows export them: each picture is drawn
// into a 24-bit bitmap of its size, encoded as a colour JPEG at the chosen quality and
// printed through the JPEG item of an export layout.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/export/ExportLayouts.h"
#include "graphics/Graphic.h"
#include "graphics/JpegImage.h"

// A picture file of an export that cannot be read. Windows drop it without a message
// (it is an invalid-picture error); a command names the file.
class EExportPictureError : public EInvalidGraphic {
public:
    EExportPictureError(std::string fileName, const std::string& message)
        : EInvalidGraphic(message), FFileName(std::move(fileName)) {}
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
};

// The picture drawn at (0, 0) onto a white 24-bit bitmap of its size. An opaque
// 24-bit picture gives its own pixels, shared rather than drawn again.
TBitmap DrawInto24BitBitmap(const TGraphic& picture);

// A colour JPEG picture of the picture at the quality (0 is taken as 1), encoded now.
std::unique_ptr<TJPEGImage> MakeJpegPicture(const TGraphic& picture, int quality);

// Prints the JPEG picture as the one page of fileName through the layout.
void SaveJpegAsPdf(TSinglePictureLayout& layout, const TJPEGImage& jpeg,
                   const std::string& fileName);

// Loads the picture file (any registered reader) and saves it as a one-page PDF at
// quality 80. Fails with EExportPictureError when the picture cannot be read.
void ExportPictureFile(TSinglePictureLayout& layout, const std::string& picturePath,
                       const std::string& pdfPath);

// Called after each page: its number from 1, the number of pages, the picture file.
using TExportProgress =
    std::function<void(int page, int pageCount, const std::string& picturePath)>;

// One page per picture file, in the order given, each re-encoded at the quality, into
// pdfPath. Returns the number of pages; with no files nothing is written (the begun
// document stays in the report, as the window leaves it). A file that cannot be read
// stops the export: the item's picture is cleared, nothing is written, and
// EExportPictureError names the file.
int ExportPictureFiles(TBatchLayout& layout, const std::vector<std::string>& picturePaths,
                       int quality, const std::string& pdfPath, const TExportProgress& onPage = {});
