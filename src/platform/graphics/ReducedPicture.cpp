// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/ReducedPicture.h"

#include <new>

#include <QPainter>

#include "graphics/Bitmap.h"
#include "graphics/JpegImage.h"
#include "graphics/JpegReducedDecode.h"
#include "graphics/PictureFormats.h"

QImage TReducedPicture::Scaled(int width, int height, const QColor& background) const {
    QImage work(width, height, QImage::Format_RGB32);
    work.fill(background);
    QPainter painter(&work);
    if (!FPixels.isNull()) {
        // FPixels may be smaller than FWidth x FHeight, so the scaling starts from its own size.
        // The aspect ratio is ignored: the caller must pass a width and height in proportion.
        painter.drawImage(
            0, 0, FPixels.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else if (FGraphic) {
        // Reached by graphics that gave no pixel image, which draw themselves straight at the
        // target size.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        FGraphic->StretchDraw(painter, QRect(0, 0, width, height));
    }
    return work;
}

TReducedPicture ReadReducedPictureFile(const std::string& fileName, int longSide, int page) {
    TReducedPicture picture;
    // Only page 0 of a JPEG name takes the reduced path below.
    if (!IsJpegFileName(fileName) || page != 0) {
        picture.FGraphic = ReadPicturePage(fileName, page);
        picture.FWidth = picture.FGraphic->Width();
        picture.FHeight = picture.FGraphic->Height();
        // FGraphic stays set beside FPixels, but Scaled looks at FPixels first. QImage shares its
        // data, so this assignment copies no pixels.
        if (auto* bitmap = dynamic_cast<const TBitmap*>(picture.FGraphic.get()))
            picture.FPixels = bitmap->Image();
        else if (auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.FGraphic.get()))
            picture.FPixels = jpeg->Bitmap().Image();
        return picture;
    }
    try {
        const std::vector<std::uint8_t> bytes = ReadPictureBytes(fileName);
        TReducedJpeg reduced = DecodeJpegReduced(bytes.data(), bytes.size(), longSide);
        // These are the whole picture's dimensions, not those of the reduced pixels.
        picture.FWidth = reduced.Width;
        picture.FHeight = reduced.Height;
        picture.FPixels = std::move(reduced.Pixels);
        return picture;
    } catch (const std::bad_alloc&) {
        // A failed allocation on the JPEG path is turned into the same exception that Allocated
        // throws.
        throw EOutOfMemory();
    }
}
