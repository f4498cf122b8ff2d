// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/Bitmap.h"

#include <cstring>

#include <QPainter>

#include "graphics/ImageConversion.h"
#include "graphics/ReaderLimits.h"

namespace {

// Holds a raster picture in a QImage and keeps it in the few pixel formats that TPixelFormat can
// name. Images from outside pass through Normalised, while new bitmaps get their format from
// QImageFormatFor and start out white. Changes of format or size build a new QImage and put it in
// FImage, after which Changed() is called. A null FImage stands for the empty bitmap, and the
// methods that convert, draw or resize test for it.
bool SizeAllowed(int width, int height) {
    return width >= 0 && height >= 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           static_cast<std::int64_t>(width) * height <= kMaxBitmapPixels;
}

// Brings any image into one of the formats a bitmap holds.
QImage Normalised(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
    case QImage::Format_RGB555:
    case QImage::Format_RGB16:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    case QImage::Format_MonoLSB:
        return ConvertedImage(image, QImage::Format_Mono);
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16: {
        // Both grey depths are first brought to one byte per pixel. With a palette where entry i
        // is grey level i, those bytes can then be copied unchanged as indexes.
        QImage grey = ConvertedImage(image, QImage::Format_Grayscale8);
        QImage indexed = Allocated(QImage(grey.size(), QImage::Format_Indexed8));
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(i, i, i);
        indexed.setColorTable(table);
        for (int y = 0; y < grey.height(); ++y)
            std::memcpy(indexed.scanLine(y), grey.constScanLine(y), grey.width());
        return indexed;
    }
    default:
        return ConvertedImage(image, image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_BGR888);
    }
}

} // namespace

QImage::Format QImageFormatFor(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::pf1bit:
        return QImage::Format_Mono;
    // 4 and 8 bits share one storage format, so PixelFormat() reports pf8bit after pf4bit was set.
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit:
        return QImage::Format_Indexed8;
    case TPixelFormat::pf15bit:
        return QImage::Format_RGB555;
    case TPixelFormat::pf16bit:
        return QImage::Format_RGB16;
    case TPixelFormat::pf32bit:
        return QImage::Format_RGB32;
    // pfDevice and pfCustom end up here with pf24bit and get 24-bit storage.
    default:
        return QImage::Format_BGR888;
    }
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
    if (!SizeAllowed(width, height)) throw EInvalidGraphic("Image trop grande");
    FImage = QImage(width, height, QImageFormatFor(format));
    // QImage is null both for an empty size and when allocation fails; only the second is an
    // error.
    if (width > 0 && height > 0 && FImage.isNull()) throw EOutOfMemory();
    if (FImage.format() == QImage::Format_Mono) {
        // Index 0 is black and 1 is white, so filling with 1 gives a white picture; below, index
        // 255 of the grey palette does the same.
        FImage.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        FImage.fill(1);
    } else if (FImage.format() == QImage::Format_Indexed8) {
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(i, i, i);
        FImage.setColorTable(table);
        FImage.fill(255);
    } else {
        FImage.fill(Qt::white);
    }
}

TBitmap::TBitmap(const QImage& image) : FImage(Normalised(image)) {}

void TBitmap::SetImage(const QImage& image) {
    FImage = Normalised(image);
    Changed();
}

void TBitmap::StretchDraw(QPainter& painter, const QRect& rect) const {
    if (FImage.isNull()) return;
    painter.drawImage(rect, FImage);
}

TPixelFormat TBitmap::PixelFormat() const {
    switch (FImage.format()) {
    case QImage::Format_Invalid:
        return TPixelFormat::pfDevice;
    case QImage::Format_Mono:
        return TPixelFormat::pf1bit;
    case QImage::Format_Indexed8:
        return TPixelFormat::pf8bit;
    case QImage::Format_RGB555:
        return TPixelFormat::pf15bit;
    case QImage::Format_RGB16:
        return TPixelFormat::pf16bit;
    case QImage::Format_BGR888:
        return TPixelFormat::pf24bit;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return TPixelFormat::pf32bit;
    // Reached only if another format was put in through the writable reference that Image()
    // returns.
    default:
        return TPixelFormat::pfCustom;
    }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (FImage.isNull()) return;
    QImage::Format target = QImageFormatFor(format);
    if (FImage.format() == target) return;
    // Both formats count as pf32bit, so asking for 32 bits leaves an existing alpha channel in
    // place.
    if (target == QImage::Format_RGB32 && FImage.format() == QImage::Format_ARGB32) return;
    if (target == QImage::Format_BGR888) {
        // Transparent parts come out white, as on the white bitmaps the program draws onto.
        FImage = FlattenedOnWhite(FImage);
    } else if (FImage.hasAlphaChannel() && target != QImage::Format_ARGB32) {
        FImage = FlattenedOnWhite(FImage).convertToFormat(target);
    } else {
        // These flags ask Qt for the closest colours without dithering when the target has fewer
        // of them.
        FImage = FImage.convertToFormat(target, Qt::ThresholdDither | Qt::AvoidDither);
    }
    Changed();
}

void TBitmap::SetSize(int width, int height) {
    if (width == Width() && height == Height()) return;
    if (!SizeAllowed(width, height)) throw EInvalidGraphic("Image trop grande");
    TPixelFormat format = FImage.isNull() ? TPixelFormat::pf24bit : PixelFormat();
    // Built completely before FImage is touched, so a failed allocation leaves the old picture
    // intact. Pointers taken earlier from ScanLine must not be used after the resize.
    TBitmap resized(width, height, format);
    if (!FImage.isNull()) {
        if (FImage.colorCount() > 0) resized.FImage.setColorTable(FImage.colorTable());
        resized.FImage.setColorCount(FImage.colorCount());
        int rows = std::min(height, Height());
        int keptWidth = std::min(width, Width());
        // Whole bytes of each kept row are copied; with 1 bit per pixel the pixels of a
        // partial last byte are copied one by one, so the old row padding never shows.
        int keptBits = keptWidth * FImage.depth();
        // With 13 kept pixels at 1 bit, one whole byte is copied and the loop below handles pixels
        // 8 to 12. From 8 bits per pixel up, that loop has nothing left to do.
        int wholeBytes = keptBits / 8;
        for (int y = 0; y < rows; ++y) {
            std::memcpy(resized.FImage.scanLine(y), FImage.constScanLine(y), wholeBytes);
            for (int x = wholeBytes * 8 / FImage.depth(); x < keptWidth; ++x)
                resized.FImage.setPixel(x, y, FImage.pixelIndex(x, y));
        }
    }
    FImage = resized.FImage;
    Changed();
}

std::vector<QRgb> TBitmap::PaletteEntries() const {
    const QList<QRgb> table = FImage.colorTable();
    return std::vector<QRgb>(table.begin(), table.end());
}

void TBitmap::SetPaletteEntries(const std::vector<QRgb>& entries) {
    // Only the table is replaced; the pixels keep their indexes and so change colour.
    FImage.setColorTable(QList<QRgb>(entries.begin(), entries.end()));
    Changed();
}

void TBitmap::Assign(const TGraphic& graphic) {
    if (auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) {
        // The QImage data is shared until one side writes to it, so this copies no pixels.
        FImage = bitmap->FImage;
        SetTransparent(bitmap->Transparent());
    } else {
        TBitmap canvas(graphic.Width(), graphic.Height(), TPixelFormat::pf24bit);
        // A graphic without area gives a null canvas, on which QPainter cannot paint. The block
        // ends the painter before the canvas is taken over below.
        if (!canvas.FImage.isNull()) {
            QPainter p(&canvas.FImage);
            graphic.Draw(p, 0, 0);
        }
        FImage = canvas.FImage;
    }
    Changed();
}
