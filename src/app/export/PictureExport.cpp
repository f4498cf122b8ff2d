// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/PictureExport.h"

#include <QPainter>

#include "graphics/Picture.h"
#include "graphics/PictureFormats.h"

TBitmap DrawInto24BitBitmap(const TGraphic& picture) {
    // Drawing an opaque 24-bit picture at (0, 0) onto white gives exactly its pixels.
    if (auto* jpeg = dynamic_cast<const TJPEGImage*>(&picture); jpeg && !jpeg->Empty()) {
        TBitmap shown = jpeg->Bitmap();
        if (shown.PixelFormat() == TPixelFormat::pf24bit) return shown;
    }
    if (auto* bitmap = dynamic_cast<const TBitmap*>(&picture);
        bitmap && bitmap->PixelFormat() == TPixelFormat::pf24bit)
        return *bitmap;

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
    layout.PReport1.BeginDocument();
    layout.PReport1.PrintPage(&layout.PRPage1);
    layout.PReport1.EndDocument();
}

namespace {

std::unique_ptr<TGraphic> ReadExportPicture(const std::string& path) {
    try {
        return ReadPictureFile(path);
    } catch (const EInvalidGraphic& e) {
        throw EExportPictureError(path, e.Message());
    }
}

} // namespace

void ExportPictureFile(TSinglePictureLayout& layout, const std::string& picturePath,
                       const std::string& pdfPath) {
    std::unique_ptr<TGraphic> picture = ReadExportPicture(picturePath);
    std::unique_ptr<TJPEGImage> jpeg;
    try {
        jpeg = MakeJpegPicture(*picture, 80);
    } catch (const EInvalidGraphic& e) {
        throw EExportPictureError(picturePath, e.Message());
    }
    picture.reset();
    SaveJpegAsPdf(layout, *jpeg, pdfPath);
}

int ExportPictureFiles(TBatchLayout& layout, const std::vector<std::string>& picturePaths,
                       int quality, const std::string& pdfPath, const TExportProgress& onPage) {
    TPReport& report = layout.PReport1;
    TPicture& itemPicture = *layout.PRJpegImage1.Picture();
    report.SetFileName(pdfPath);
    report.BeginDocument();
    const int count = static_cast<int>(picturePaths.size());
    for (int i = 0; i < count; ++i) {
        const std::string& path = picturePaths[static_cast<std::size_t>(i)];
        // The previous page's pixels go before the next picture is decoded.
        itemPicture.Clear();
        try {
            itemPicture.LoadFromFile(path);
            std::unique_ptr<TJPEGImage> jpeg = MakeJpegPicture(*itemPicture.Graphic(), quality);
            itemPicture.SetGraphic(std::move(jpeg));
        } catch (const EInvalidGraphic& e) {
            itemPicture.Clear();
            throw EExportPictureError(path, e.Message());
        }
        report.PrintPage(&layout.PRPage1);
        if (onPage) onPage(i + 1, count, path);
    }
    if (count == 0) return 0;
    report.EndDocument();
    return count;
}
