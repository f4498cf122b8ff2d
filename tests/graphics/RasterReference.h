// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Reference decoding for the raster reader tests: ImageMagick's convert turns a file into
// plain RGBA bytes, and our readers' bitmaps are compared with that, pixel by pixel.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

namespace rastertest {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// An independent decoder's reading of a file (format prefix such as "bmp", "tga" or "pcx")
// as width × height RGBA pixels, upright; an empty image when it cannot read the file.
struct TReference {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
    bool Empty() const { return Rgba.empty(); }
};
enum class TDecoder { ImageMagick, GraphicsMagick };
TReference Decode(TDecoder decoder, const std::filesystem::path& path, const std::string& format);

// The largest channel difference between a decoded image and the reference, with alpha
// compared only when withAlpha is true; -1 when the sizes differ. firstDiff describes the
// first pixel over tolerance.
int MaxDifference(const QImage& image, const TReference& ref, bool withAlpha, int tolerance,
                  std::string* firstDiff);

// Little-endian byte builder for hand-made fixtures.
struct TBytes {
    std::vector<std::uint8_t> Data;
    TBytes& U8(unsigned v) {
        Data.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    TBytes& U16(unsigned v) { return U8(v & 0xff).U8((v >> 8) & 0xff); }
    TBytes& U32(std::uint32_t v) { return U16(v & 0xffff).U16(v >> 16); }
    TBytes& Fill(std::size_t n, unsigned v) {
        Data.insert(Data.end(), n, static_cast<std::uint8_t>(v));
        return *this;
    }
    TBytes& Append(const std::vector<std::uint8_t>& more) {
        Data.insert(Data.end(), more.begin(), more.end());
        return *this;
    }
    std::size_t Size() const { return Data.size(); }
};

} // namespace rastertest
