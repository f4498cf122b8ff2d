// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Helpers of the Photoshop, Paint Shop Pro and Photo CD reader tests: the shared samples and
// their manifest, ImageMagick as the independent decoder, pixel comparison and byte builders
// for hand-made files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "graphics/PictureFormats.h"

namespace layeredtest {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);
std::filesystem::path WriteTemp(const std::string& name, const std::vector<std::uint8_t>& bytes);

// The shared sample folder, or an empty path when it is not there.
std::filesystem::path SamplesDir();

struct TSample {
    std::filesystem::path Path;
    std::string Name; // path relative to the sample folder
    bool Valid = false;
    int Width = 0; // from the manifest, 0 when it gives none
    int Height = 0;
};
// The manifest's rows of one format ("psd", "psp", "pcd").
std::vector<TSample> Samples(const std::string& format);

// A file decoded by one of our readers, as 8-bit RGB (alpha laid over white).
QImage Decode(const TPictureReader& reader, const std::vector<std::uint8_t>& bytes);
// ImageMagick's reading of the first image of a file, laid over white, as 8-bit RGB; null when
// it cannot read it. The format prefix names the decoder ("psd", "pcd", "jpg").
QImage DecodeWithImageMagick(const std::filesystem::path& path, const std::string& format);
// Runs convert with the arguments and tells whether it succeeded.
bool RunConvert(const std::vector<std::string>& arguments);

struct TDifference {
    int Max = -1; // -1 when the sizes differ
    double Mean = 0;
};
TDifference Compare(const QImage& a, const QImage& b);

// Byte builders for hand-made files.
struct TBytes {
    std::vector<std::uint8_t> Data;
    TBytes& U8(unsigned v) {
        Data.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    TBytes& U16LE(unsigned v) { return U8(v & 0xff).U8(v >> 8 & 0xff); }
    TBytes& U32LE(std::uint32_t v) { return U16LE(v & 0xffff).U16LE(v >> 16); }
    TBytes& U16BE(unsigned v) { return U8(v >> 8 & 0xff).U8(v & 0xff); }
    TBytes& U32BE(std::uint32_t v) { return U16BE(v >> 16).U16BE(v & 0xffff); }
    TBytes& Text(const std::string& s) {
        Data.insert(Data.end(), s.begin(), s.end());
        return *this;
    }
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

} // namespace layeredtest
