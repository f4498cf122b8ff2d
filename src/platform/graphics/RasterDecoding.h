// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Helpers shared by the decoders of our own (BMP, Targa, PCX): bounds-checked reads of
// little-endian fields from an untrusted buffer, and allocation of the output image only
// after its size has been checked against the limits.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QImage>
#include <QRgb>

#include "graphics/Bitmap.h"
#include "graphics/Graphic.h"

// Size limits a decoder applies before it allocates any pixel. The program uses the
// bitmap's own limits; the fuzz targets lower them so that a tiny hostile header cannot
// make every run allocate a gigabyte.
struct TDecodeLimits {
    int MaxSide = kMaxBitmapSide;
    std::int64_t MaxPixels = kMaxBitmapPixels;
};

namespace raster {

// Throws EInvalidGraphic naming the format and the fault.
[[noreturn]] void Fail(const char* format, const char* fault);

// A read-only view of a file's bytes. Every access is checked; out-of-range reads throw
// EInvalidGraphic ("truncated") instead of touching memory outside the buffer.
class TInput {
public:
    TInput(const std::uint8_t* data, std::size_t size, const char* format)
        : FData(data), FSize(data ? size : 0), FFormat(format) {}

    std::size_t Size() const { return FSize; }
    const char* Format() const { return FFormat; }
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= FSize && count <= FSize - offset;
    }
    // count bytes at offset, all inside the buffer.
    const std::uint8_t* Bytes(std::size_t offset, std::size_t count) const {
        if (!Has(offset, count)) Fail(FFormat, "truncated");
        return FData + offset;
    }
    std::uint8_t U8(std::size_t offset) const { return *Bytes(offset, 1); }
    std::uint16_t U16(std::size_t offset) const {
        const std::uint8_t* p = Bytes(offset, 2);
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t U32(std::size_t offset) const {
        const std::uint8_t* p = Bytes(offset, 4);
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    const char* FFormat;
};

// Whether a picture of that size is within the limits (both sides at least 1).
bool SizeWithin(std::int64_t width, std::int64_t height, const TDecodeLimits& limits);

// A new image of that size and format, after the size check; throws EInvalidGraphic
// when the size is refused or memory is short. The pixels are zero (palette index 0,
// transparent black).
QImage NewImage(std::int64_t width, std::int64_t height, QImage::Format format,
                const TDecodeLimits& limits, const char* name);

// Scales an n-bit channel value (0..maxValue) to 0..255, rounding to nearest.
inline std::uint8_t ScaleToByte(std::uint32_t value, std::uint32_t maxValue) {
    if (maxValue == 0) return 0;
    if (maxValue == 255) return static_cast<std::uint8_t>(value);
    return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255 + maxValue / 2) /
                                     maxValue);
}

// A 5-bit channel widened to 8 bits the way the platform widens 5-5-5 pixels.
inline std::uint8_t Widen5(std::uint32_t v) {
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}

// Pads a colour table with opaque black up to count entries (pixels whose index lies
// past the file's palette show black, as on Windows).
void PadColorTable(QList<QRgb>& table, int count);

// The largest pixel index used in an 8-bit image.
int MaxIndex(const QImage& indexed8);

// When an ARGB32 image has no pixel with a non-zero alpha, its alpha is taken as unused
// (writers often leave the byte at 0) and the image becomes opaque RGB32.
void DropAlphaIfAllZero(QImage& image);

} // namespace raster
