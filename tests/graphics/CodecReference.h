// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Independent decoders for the codec tests: ImageMagick's and GraphicsMagick's convert turn
// a file into plain RGBA bytes, with which our pixels are compared.

#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

namespace codectest {

struct TReference {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
    bool Empty() const { return Rgba.empty(); }
};

// Runs "<program> <source> <options> -depth 8 rgba:-": program is "/usr/bin/convert" or
// "/usr/bin/gm convert", source a "format:path[frame]" text. Empty when it fails.
TReference Decode(const std::string& program, const std::string& source,
                  const std::string& options);

// The largest difference between our image and the reference, channel by channel, with
// colours weighted by alpha (so that the colour under a transparent pixel does not count);
// -1 when the sizes differ. where describes the first pixel over tolerance.
int MaxDifference(const QImage& image, const TReference& ref, int tolerance, std::string* where);

// The image laid over white, opaque.
QImage OverWhite(const QImage& image);
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace codectest
