// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Helpers of the Photoshop, Paint Shop Pro and Photo CD reader tests: the shared samples and
// their manifest, ImageMagick's readings kept as reference pictures, pixel comparison and byte
// builders for hand-made files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "FixtureBytes.h"
#include "ReferenceDecoder.h"
#include "WholeFile.h"
#include "graphics/PictureFormats.h"

namespace layeredtest {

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
// ImageMagick's reading of the first image of a file, laid over white, as the kept reference
// picture of the case named key (reference::Kept). The format prefix names the decoder
// ("psd", "pcd", "jpg").
reference::TReference ImageMagickReference(const std::string& key,
                                           const std::filesystem::path& path,
                                           const std::string& format);
// Runs convert with the arguments and tells whether it succeeded.
bool RunConvert(const std::vector<std::string>& arguments);

struct TDifference {
    int Max = -1; // -1 when the sizes differ
    double Mean = 0;
};
TDifference Compare(const QImage& a, const QImage& b);
// Our picture against a reference, over the rows it keeps.
TDifference Compare(const QImage& ours, const reference::TReference& ref);

// The byte builder for hand-made files.
using fixture::TBytes;

} // namespace layeredtest
