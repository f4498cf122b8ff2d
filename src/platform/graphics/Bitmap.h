// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRgb>

#include "graphics/Graphic.h"

// How a bitmap stores its pixels. pf4bit is accepted when set, and stored as 8 bits
// per pixel with the same palette (files with 4-bit pixels are widened when read).
enum class TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

// The largest picture any reader or size change accepts: both sides and the pixel count.
constexpr int kMaxBitmapSide = 65535;
constexpr std::int64_t kMaxBitmapPixels = 32000LL * 32000LL;

// A raster picture. Rows run from the top (row 0) down. In 24 bits per pixel each pixel
// is blue, green, red; in 32 bits blue, green, red, alpha; 15 and 16 bits are
// little-endian 5-5-5 and 5-6-5 words; 1 and 8 bits are palette indexes (1-bit rows with
// the leftmost pixel in the high bit). Rows are padded to 32 bits in memory.
//
// The pixels live in a QImage (implicitly shared, so copies are cheap until written).
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    // A white bitmap of the given size and format.
    TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);
    // Takes the pixels of an image; formats without a bitmap equivalent are converted
    // (RGB888 to blue-green-red, greyscale to an 8-bit grey palette, other alpha formats
    // to 32 bits).
    explicit TBitmap(const QImage& image);

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void StretchDraw(QPainter& painter, const QRect& rect) const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }
    bool IsBitmap() const override { return true; }
    QString FormatName() const override { return QStringLiteral("Bitmap"); }

    TPixelFormat PixelFormat() const;
    // Converts the pixels in place. To 24 bits, pixels with alpha are laid over white;
    // to 1 or 8 bits, colours are reduced to a palette of at most 2 or 256 entries.
    void SetPixelFormat(TPixelFormat format);
    int BitsPerPixel() const { return FImage.isNull() ? 0 : FImage.depth(); }

    // Size changes keep the pixels that still fit; new pixels are white.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }

    std::uint8_t* ScanLine(int row) { return FImage.scanLine(row); }
    const std::uint8_t* ScanLine(int row) const { return FImage.constScanLine(row); }
    int BytesPerLine() const { return static_cast<int>(FImage.bytesPerLine()); }

    // Palette entries of a 1- or 8-bit bitmap, from index 0; empty for other formats.
    std::vector<QRgb> PaletteEntries() const;
    void SetPaletteEntries(const std::vector<QRgb>& entries);

    // Replaces the content with a copy of any graphic drawn at (0, 0) onto a white bitmap
    // of its size; a bitmap is copied as it is.
    void Assign(const TGraphic& graphic);

    // Direct access for painting onto the bitmap (QPainter) and for the codecs.
    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& image);

    // Tells listeners that the pixels were changed through ScanLine or Image().
    void Modified() { Changed(); }

private:
    QImage FImage;
};

// The image format a bitmap of that pixel format holds.
QImage::Format QImageFormatFor(TPixelFormat format);
