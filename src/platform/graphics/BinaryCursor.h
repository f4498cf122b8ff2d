// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/Bitmap.h"
#include "graphics/Graphic.h"

// Reads numbers and byte ranges from a picture file held in memory. Every read is checked
// against the end of the data and fails with the invalid-picture error, so the decoders
// built on it never read outside the file.
class TBinaryCursor {
public:
    TBinaryCursor(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    std::size_t Pos() const { return FPos; }
    std::size_t Size() const { return FSize; }
    std::size_t Remaining() const { return FSize - FPos; }
    const std::uint8_t* Data() const { return FData; }

    void Seek(std::uint64_t pos) {
        if (pos > FSize) Fail();
        FPos = static_cast<std::size_t>(pos);
    }
    void Skip(std::uint64_t count) {
        if (count > Remaining()) Fail();
        FPos += static_cast<std::size_t>(count);
    }
    // The next count bytes, which are then passed over.
    const std::uint8_t* Take(std::uint64_t count) {
        const std::uint8_t* p = FData + FPos;
        Skip(count);
        return p;
    }
    bool StartsWith(const char* text, std::size_t length) const {
        return Remaining() >= length && std::memcmp(FData + FPos, text, length) == 0;
    }

    std::uint8_t U8() { return *Take(1); }
    std::uint16_t U16BE() {
        const std::uint8_t* p = Take(2);
        return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
    }
    std::uint32_t U32BE() {
        const std::uint8_t* p = Take(4);
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    }
    std::uint64_t U64BE() {
        std::uint64_t high = U32BE();
        return high << 32 | U32BE();
    }
    std::uint16_t U16LE() {
        const std::uint8_t* p = Take(2);
        return static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    }
    std::uint32_t U32LE() {
        const std::uint8_t* p = Take(4);
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    std::int32_t I32LE() { return static_cast<std::int32_t>(U32LE()); }

    [[noreturn]] static void Fail() { throw EInvalidGraphic("Bitmap image is not valid"); }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// Refuses a picture size that is empty or beyond what a bitmap may hold, before anything
// of that size is allocated.
inline void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        width * height > kMaxBitmapPixels)
        TBinaryCursor::Fail();
}

// An image of the given size and format, failing cleanly when memory runs out.
inline QImage NewImage(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    if (image.isNull()) throw EInvalidGraphic("Out of system resources");
    return image;
}
