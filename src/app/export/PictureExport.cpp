// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/PictureExport.h"

#include <algorithm>
#include <new>
#include <sys/stat.h>

#include <QPainter>

#include "app/export/PageJpegQueue.h"
#include "core/ReplacingFile.h"
#include "graphics/ImageConversion.h"
#include "graphics/JpegReader.h"
#include "graphics/Orientation.h"
#include "graphics/Picture.h"
#include "graphics/PictureFormats.h"

EExportOverwritesInput::EExportOverwritesInput(std::string pdfPath, std::string picturePath)
    : Exception("le PDF remplacerait l'image elle-même « " + picturePath + " »"),
      FPdfPath(std::move(pdfPath)), FPicturePath(std::move(picturePath)) {}

std::string ExportInputOverwrittenBy(const std::string& pdfPath,
                                     const std::vector<std::string>& picturePaths) {
    // The same file is the same device and inode, whatever the names and links on the way.
    struct stat target {};
    if (stat(pdfPath.c_str(), &target) != 0) return {};
    for (const std::string& picture : picturePaths) {
        struct stat st {};
        if (stat(picture.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
            st.st_ino == target.st_ino)
            return picture;
    }
    return {};
}

namespace {

void RefuseOverwritingInputs(const std::string& pdfPath, const std::vector<std::string>& pictures) {
    std::string picture = ExportInputOverwrittenBy(pdfPath, pictures);
    if (!picture.empty()) throw EExportOverwritesInput(pdfPath, picture);
}

} // namespace

TBitmap DrawInto24BitBitmap(const TGraphic& picture) {
    // Drawing an opaque 24-bit picture at (0, 0) onto white gives exactly its pixels; other
    // raster pictures are laid over white pixel by pixel.
    if (auto* jpeg = dynamic_cast<const TJPEGImage*>(&picture); jpeg && !jpeg->Empty())
        return TBitmap(FlattenedOnWhite(jpeg->Bitmap().Image()));
    if (auto* bitmap = dynamic_cast<const TBitmap*>(&picture); bitmap && !bitmap->Empty())
        return TBitmap(FlattenedOnWhite(bitmap->Image()));

    // Vector pictures are played onto white; their size was checked when they were read.
    TBitmap result(picture.Width(), picture.Height(), TPixelFormat::pf24bit);
    if (!picture.Empty()) {
        QPainter painter(&result.Image());
        picture.Draw(painter, 0, 0);
    }
    return result;
}

std::unique_ptr<TJPEGImage> MakeJpegPicture(const TGraphic& picture, int quality) {
    TBitmap bitmap = DrawInto24BitBitmap(picture);
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->Assign(bitmap);
    jpeg->SetCompressionQuality(quality);
    jpeg->SetGrayscale(false);
    jpeg->Compress();
    return jpeg;
}

void SaveJpegAsPdf(TSinglePictureLayout& layout, const TJPEGImage& jpeg,
                   const std::string& fileName) {
    // Straight into the item's picture object, as the window does.
    layout.PRJpegImage1.Picture()->SetGraphic(&jpeg);
    layout.PReport1.SetFileName(fileName);
    try {
        layout.PReport1.BeginDocument();
        layout.PReport1.PrintPage(&layout.PRPage1);
        layout.PReport1.EndDocument();
    } catch (const EPdfInvalidImageFormat& e) {
        throw EInvalidGraphic(e.Message());
    }
}

namespace {

// The picture drawn onto white and turned, encoded now.
std::unique_ptr<TJPEGImage> MakeTurnedJpegPicture(const TGraphic& picture, int quarterTurns,
                                                  int quality) {
    TBitmap turned(TurnedByQuarters(DrawInto24BitBitmap(picture).Image(), quarterTurns));
    if (turned.Image().isNull()) throw EOutOfMemory();
    return MakeJpegPicture(turned, quality);
}

} // namespace

std::unique_ptr<TJPEGImage> MakeExportPicture(const std::string& path, int quality) {
    return MakeExportPicture(TPageSource{path, 0, 0}, quality);
}

std::unique_ptr<TJPEGImage> KeptExportPicture(const TPageSource& source) {
    if (source.Page != 0) return nullptr;
    try {
        return KeptJpegFile(source.FileName, source.QuarterTurns);
    } catch (const EInvalidGraphic& e) {
        throw EExportPictureError(source.FileName, e.Message());
    } catch (const std::bad_alloc&) {
        throw EExportPictureError(source.FileName, EOutOfMemory::kOutOfMemoryText);
    }
}

std::unique_ptr<TJPEGImage> MakeExportPicture(const TPageSource& source, int quality, bool keepJpeg,
                                              const std::vector<std::uint8_t>* fileBytes) {
    if (keepJpeg)
        if (std::unique_ptr<TJPEGImage> kept = KeptExportPicture(source)) return kept;
    const std::string& path = source.FileName;
    try {
        // A JPEG file goes from decoder to encoder band by band: the same bytes, without a
        // whole decoded picture in memory. A turned one needs its whole picture.
        if (source.QuarterTurns % 4 == 0 && source.Page == 0)
            if (std::unique_ptr<TJPEGImage> jpeg = TranscodedJpegFile(path, quality)) return jpeg;
        std::unique_ptr<TGraphic> picture = fileBytes
                                                ? ReadPicturePage(path, *fileBytes, source.Page)
                                                : ReadPicturePage(path, source.Page);
        std::unique_ptr<TJPEGImage> encoded =
            source.QuarterTurns % 4 == 0
                ? MakeJpegPicture(*picture, quality)
                : MakeTurnedJpegPicture(*picture, source.QuarterTurns, quality);
        // Only the bytes go on: a picture loaded from its own data, without the pixels.
        const std::vector<std::uint8_t>& bytes = encoded->Data();
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromData(bytes.data(), bytes.size());
        jpeg->SetCompressionQuality(encoded->CompressionQuality());
        jpeg->SetReadWarning(picture->ReadWarning());
        return jpeg;
    } catch (const EInvalidGraphic& e) {
        throw EExportPictureError(path, e.Message());
    } catch (const std::bad_alloc&) {
        throw EExportPictureError(path, EOutOfMemory::kOutOfMemoryText);
    }
}

std::string ExportPictureFile(TSinglePictureLayout& layout, const std::string& picturePath,
                              const std::string& pdfPath, bool keepJpeg) {
    RefuseOverwritingInputs(pdfPath, {picturePath});
    const THeldTarget target = CheckFileCanBeWritten(pdfPath);
    std::unique_ptr<TJPEGImage> jpeg =
        MakeExportPicture(TPageSource{picturePath, 0, 0}, kExportQuality, keepJpeg);
    SaveJpegAsPdf(layout, *jpeg, pdfPath);
    return jpeg->ReadWarning();
}

namespace {

bool Cancelled(const TExportOptions& options) {
    return options.Cancelled && options.Cancelled();
}

// After the first picture that cannot be read, the workers stop and the later pictures are
// only checked, not converted, so that the failure names every file that stops the export,
// not only the first one, without the wait of making their pages. A page made already says
// what it gave; the others are checked as CheckPicturePage does.
[[noreturn]] void FailNamingEveryUnreadable(TPageJpegQueue& pictures, const TPageSources& pages,
                                            std::size_t first, const EExportPictureError& error,
                                            const TExportOptions& options) {
    pictures.Stop();
    std::vector<std::string> names{error.FileName()};
    for (std::size_t i = first + 1; i < pages.size(); ++i) {
        if (Cancelled(options)) throw EExportCancelled();
        const std::string& name = pages[i].FileName;
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        const TPageJpegQueue::TOutcome made = pictures.Outcome(i);
        bool unreadable = made == TPageJpegQueue::TOutcome::Failed;
        if (made == TPageJpegQueue::TOutcome::NotMade) {
            try {
                CheckPicturePage(name, pages[i].Page);
            } catch (const EInvalidGraphic&) {
                unreadable = true;
            } catch (const std::bad_alloc&) {
                unreadable = true;
            }
        }
        if (unreadable) names.push_back(name);
    }
    EExportPictureError all(error.FileName(), error.Message());
    all.SetFileNames(std::move(names));
    throw all;
}

} // namespace

int ExportPictureFiles(TBatchLayout& layout, const std::vector<std::string>& picturePaths,
                       const std::string& pdfPath, const TExportOptions& options) {
    return ExportPages(layout, PageSourcesOf(picturePaths), pdfPath, options);
}

int ExportPages(TBatchLayout& layout, const TPageSources& pages, const std::string& pdfPath,
                const TExportOptions& options) {
    TPReport& report = layout.PReport1;
    TPicture& itemPicture = *layout.PRJpegImage1.Picture();
    const int count = static_cast<int>(pages.size());
    RefuseOverwritingInputs(pdfPath, PageFileNames(pages));
    // No page, no document: the report is left as it was, ready for the next export.
    if (count == 0) {
        if (options.KeptJpegPages) *options.KeptJpegPages = 0;
        return 0;
    }
    const THeldTarget target = CheckFileCanBeWritten(pdfPath);
    if (Cancelled(options)) throw EExportCancelled();
    report.SetFileName(pdfPath);
    report.BeginDocument();
    try {
        TPageJpegQueue pictures(pages, options.Quality, options.Threads, options.KeepJpeg);
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const std::string& path = pages[static_cast<std::size_t>(i)].FileName;
            // The previous page's picture goes before the next one comes in, so that a
            // picture that cannot be read leaves the item empty.
            itemPicture.Clear();
            if (Cancelled(options)) throw EExportCancelled();
            std::unique_ptr<TJPEGImage> jpeg;
            try {
                jpeg = pictures.Take(static_cast<std::size_t>(i), options.Cancelled);
            } catch (const EExportPictureError& e) {
                itemPicture.Clear();
                FailNamingEveryUnreadable(pictures, pages, static_cast<std::size_t>(i), e, options);
            }
            if (!jpeg) throw EExportCancelled();
            if (jpeg->KeepsDataAsIs()) ++kept;
            if (options.Warnings && !jpeg->ReadWarning().empty())
                options.Warnings->push_back({path, jpeg->ReadWarning()});
            itemPicture.AdoptGraphic(std::move(jpeg));
            report.PrintPage(&layout.PRPage1);
            if (options.OnPage) options.OnPage(i + 1, count, path);
        }
        if (options.KeptJpegPages) *options.KeptJpegPages = kept;
        if (Cancelled(options)) throw EExportCancelled();
        // Writing a large file takes a while: the caller may go on answering and cancel.
        const auto earlier = report.OnWriteProgress;
        if (options.Cancelled)
            report.OnWriteProgress = [&](std::int64_t) {
                if (Cancelled(options)) throw EExportCancelled();
            };
        try {
            report.EndDocument();
        } catch (...) {
            report.OnWriteProgress = earlier;
            throw;
        }
        report.OnWriteProgress = earlier;
    } catch (...) {
        // The document and its spilled data go at once, not at the next export.
        report.AbortDocument();
        throw;
    }
    return count;
}

int ExportPictureFiles(TBatchLayout& layout, const std::vector<std::string>& picturePaths,
                       int quality, const std::string& pdfPath, const TExportProgress& onPage) {
    TExportOptions options;
    options.Quality = quality;
    options.OnPage = onPage;
    return ExportPictureFiles(layout, picturePaths, pdfPath, options);
}
