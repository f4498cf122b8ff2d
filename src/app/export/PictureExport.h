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
#include "app/export/PageSource.h"
#include "graphics/Graphic.h"
#include "graphics/JpegImage.h"

// The JPEG quality of the program's conversions and exports, unless the user picks another
// (the batch window's slider, lumivel-pdf --quality).
inline constexpr int kExportQuality = 80;

// A picture file of an export that cannot be read. Windows drop it without a message
// (it is an invalid-picture error); a command names the file.
class EExportPictureError : public EInvalidGraphic {
public:
    EExportPictureError(std::string fileName, const std::string& message)
        : EInvalidGraphic(message), FFileName(std::move(fileName)), FFileNames{FFileName} {}
    // The first file that could not be read; Message() says why.
    const std::string& FileName() const { return FFileName; }
    // Every file of a multi-page export that could not be read, the first one first.
    const std::vector<std::string>& FileNames() const { return FFileNames; }
    void SetFileNames(std::vector<std::string> names) { FFileNames = std::move(names); }

private:
    std::string FFileName;
    std::vector<std::string> FFileNames;
};

// Writing the export's PDF would replace one of its own pictures (the same file, under
// the same name or through a link). Nothing is written; the message says so in French.
class EExportOverwritesInput : public Exception {
public:
    EExportOverwritesInput(std::string pdfPath, std::string picturePath);
    const std::string& PdfPath() const { return FPdfPath; }
    const std::string& PicturePath() const { return FPicturePath; }

private:
    std::string FPdfPath;
    std::string FPicturePath;
};

// The first of the pictures that writing pdfPath would replace, or empty when none: the
// same file under another name, through a symbolic or a hard link, counts. The windows'
// save and export dialogs call it before they write; the exports below call it too.
std::string ExportInputOverwrittenBy(const std::string& pdfPath,
                                     const std::vector<std::string>& picturePaths);

// A picture of an export that could be read only in part (a file that ends early): the
// file and what was wrong with it, in French. What could be read is on its page.
struct TPictureWarning {
    std::string FileName;
    std::string Warning;
};
using TPictureWarnings = std::vector<TPictureWarning>;

// The picture drawn at (0, 0) onto a white 24-bit bitmap of its size. An opaque
// 24-bit picture gives its own pixels, shared rather than drawn again. Raster pictures
// are laid over white without a painter, so that no worker thread of the drawing code
// is waited for; EOutOfMemory when memory runs out.
TBitmap DrawInto24BitBitmap(const TGraphic& picture);

// A colour JPEG picture of the picture at the quality (0 is taken as 1), encoded now.
std::unique_ptr<TJPEGImage> MakeJpegPicture(const TGraphic& picture, int quality);

// The picture file read (any registered reader) and made into a JPEG picture at the
// quality, holding only its encoded bytes, which keeps the file's read warning. EExportPictureError
// names the file when it cannot be read or memory runs out.
std::unique_ptr<TJPEGImage> MakeExportPicture(const std::string& path, int quality);
// The same for one page: the page of the file, turned clockwise by its quarter turns before it
// is encoded (its JPEG is of the turned size). Without turns, page 0 gives exactly the bytes
// of the file's own picture above. With keepJpeg, a JPEG file that can go into a PDF as it is
// keeps its own bytes instead, its turns left to the placement (see KeptJpegFile; the picture
// says KeepsDataAsIs). With fileBytes, the file's whole content read before, which the
// pages of a multi-page file share.
std::unique_ptr<TJPEGImage> MakeExportPicture(const TPageSource& source, int quality,
                                              bool keepJpeg = false,
                                              const std::vector<std::uint8_t>* fileBytes = nullptr);
// The first of those ways alone: the page's JPEG file with its own bytes where it can go into
// a PDF as it is, else nullptr (MakeExportPicture without keepJpeg then encodes it). Nothing
// is decoded. EExportPictureError as above.
std::unique_ptr<TJPEGImage> KeptExportPicture(const TPageSource& source);

// Prints the JPEG picture as the one page of fileName through the layout. A picture the
// PDF cannot hold fails with EInvalidGraphic; a file that cannot be written with
// EStreamError.
void SaveJpegAsPdf(TSinglePictureLayout& layout, const TJPEGImage& jpeg,
                   const std::string& fileName);

// Loads the picture file (any registered reader) and saves it as a one-page PDF at
// kExportQuality. Fails with EExportPictureError when the picture cannot be read, or memory
// runs out while it is read or converted, and with EExportOverwritesInput when pdfPath is
// the picture itself; with EStreamError, before the picture is read, when pdfPath cannot
// take a file (CheckFileCanBeWritten). Returns the picture's read warning (empty for a
// whole file). With keepJpeg, a JPEG file goes in with its own bytes where it can (see
// MakeExportPicture).
std::string ExportPictureFile(TSinglePictureLayout& layout, const std::string& picturePath,
                              const std::string& pdfPath, bool keepJpeg = false);

// Called after each page, on the thread that runs the export: its number from 1, the
// number of pages, the picture file.
using TExportProgress =
    std::function<void(int page, int pageCount, const std::string& picturePath)>;

// How a multi-page export runs.
struct TExportOptions {
    // 0 .. 100 on the encoder's scale (0 is taken as 1).
    int Quality = kExportQuality;
    // Pictures decoded and encoded at once; 0: one per processor of the machine.
    int Threads = 0;
    // After each page is in the document.
    TExportProgress OnPage;
    // Asked on the exporting thread before each page, every 50 ms while it waits for a
    // picture, before the file is written and every 8 MiB while it is written; true stops
    // the export with EExportCancelled.
    std::function<bool()> Cancelled;
    // When set, the pictures read only in part are added to it in page order, for the
    // final message.
    TPictureWarnings* Warnings = nullptr;
    // JPEG files go into the PDF with their own bytes where they can (see
    // MakeExportPicture); the others are encoded at the quality.
    bool KeepJpeg = false;
    // When set, receives the number of pages whose JPEG file went in as it is, for the
    // final message.
    int* KeptJpegPages = nullptr;
};

// The export was stopped through TExportOptions::Cancelled: nothing was written, an
// earlier file of that name is intact.
class EExportCancelled : public Exception {
public:
    EExportCancelled() : Exception("export annulé") {}
};

// One page per entry, in the order given, each re-encoded at the quality, into pdfPath. Pictures
// are read and encoded on worker threads, a few pages ahead of the one being added, and the pages
// go into the document in list order on the calling thread: the file is the same whatever the
// number of threads. Returns the number of pages; with no files nothing is written and the
// report is not begun. EStreamError before any picture is read when pdfPath cannot take a
// file (CheckFileCanBeWritten). A file that cannot be read stops the export: the item's
// picture is cleared, the later pictures are still read (without their pages) so that
// EExportPictureError names the first file and lists every one that cannot be read (running
// out of memory with one picture counts as that picture's failure), and nothing is written.
// EExportOverwritesInput, before anything else, when pdfPath is one of the pictures. On any failure
// or cancel the begun document is dropped with its spilled data. JPEG bytes kept as they are
// are copied from their files when the PDF is written: a file changed since its page was
// made stops the export with EStreamError naming it.
int ExportPages(TBatchLayout& layout, const TPageSources& pages, const std::string& pdfPath,
                const TExportOptions& options);
// Every page of the picture files (PageSourcesOf: a multi-page TIFF gives all of its pages),
// none turned; see ExportPages.
int ExportPictureFiles(TBatchLayout& layout, const std::vector<std::string>& picturePaths,
                       const std::string& pdfPath, const TExportOptions& options);
// The same at the quality, with the system's thread count and no cancel.
int ExportPictureFiles(TBatchLayout& layout, const std::vector<std::string>& picturePaths,
                       int quality, const std::string& pdfPath, const TExportProgress& onPage = {});
