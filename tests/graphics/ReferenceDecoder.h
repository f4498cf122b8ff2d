// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Independent decoders for the reader tests: ImageMagick's and GraphicsMagick's convert turn
// a file into plain RGBA bytes, with which our pixels are compared.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "WholeFile.h"

namespace reference {

// Debian's own programs, by their full paths, so that nothing else on PATH stands in.
inline const std::string kImageMagickProgram = "/usr/bin/convert";
inline const std::string kGraphicsMagickProgram = "/usr/bin/gm convert";

// An independent decoder's reading of a file as width × height RGBA pixels; empty when it
// cannot read the file.
struct TReference {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
    bool Empty() const { return Rgba.empty(); }
};

// Runs "<program> <source> <options> -depth 8 rgba:-": program is one of the programs above,
// source a "format:path[frame]" text.
TReference Decode(const std::string& program, const std::string& source,
                  const std::string& options);

// The first picture of a file read as format ("bmp", "tga", "pcx"), upright: both programs
// keep a Targa file's origin as orientation data, which -auto-orient applies.
TReference DecodeFirstUpright(const std::string& program, const std::filesystem::path& path,
                              const std::string& format);

// How alpha counts when our pixels are compared with the reference.
enum class TAlpha {
    Ignored,  // the colour channels alone
    Compared, // alpha as a fourth channel, the colours as they are
    Weighted, // alpha as a fourth channel, the colours weighted by alpha (so that the colour
              // under a transparent pixel does not count)
};

// The largest difference between our image and the reference, channel by channel; -1 when
// the sizes differ. firstDiff, when given, describes the first pixel over tolerance.
int MaxDifference(const QImage& image, const TReference& ref, TAlpha alpha, int tolerance,
                  std::string* firstDiff);

// The image laid over white, opaque.
QImage OverWhite(const QImage& image);

} // namespace reference
