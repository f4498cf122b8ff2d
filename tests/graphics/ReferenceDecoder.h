// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Reference pictures for the reader tests. Each case's expected pixels are an independent
// decoder's reading of its file (ImageMagick's or GraphicsMagick's convert, or another
// converter), made once by tools/make-reference-pictures.sh and kept in the repository as a
// PNG file per case under tests/data/reference. A test reads the kept picture and never runs
// the decoder, so that a new version of one on the machine cannot change a verdict.
//
// With LUMIVEL_MAKE_REFERENCES=<folder> in the environment (the script sets it), a test runs
// the decoder instead, compares its reading with the kept picture and writes the reading to
// <folder>/<key>.png; each reading that differs from the kept one gets a line in
// <folder>/differences.txt, for the developer to look at.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "WholeFile.h"

namespace reference {

// Debian's own programs, by their full paths, so that nothing else on PATH stands in.
inline const std::string kImageMagickProgram = "/usr/bin/convert";
inline const std::string kGraphicsMagickProgram = "/usr/bin/gm convert";

// An independent decoder's reading of a file as width × height RGBA pixels; empty when it
// cannot read the file. A large picture is kept by a sample of its rows: rows 0, RowStep,
// 2 × RowStep… are in Rgba, and the comparisons below look at those rows only.
struct TReference {
    int Width = 0;
    int Height = 0;
    int RowStep = 1;
    std::vector<std::uint8_t> Rgba;
    bool Empty() const { return Rgba.empty(); }
    int KeptRows() const { return (Height + RowStep - 1) / RowStep; }
};

// The kept reference of the case named key ("raster/pal2_bmp"), or, when the references are
// being made, make()'s reading. Empty when neither gives one: the test then fails, saying so.
TReference Kept(const std::string& key, const std::function<TReference()>& make);
// The same for a reference that is a whole picture, compared by other means (a converter's
// rendering of a drawing); null when there is none.
QImage KeptImage(const std::string& key, const std::function<QImage()>& make);
// The same for a file the decoder itself writes (a fixture made by ImageMagick), kept as it is
// under the key (with its extension); empty when there is none.
std::string KeptFile(const std::string& key, const std::function<std::string()>& make);

// A key for the running test's next reference: "<folder>/<Suite>.<Test>", with "-2", "-3"…
// for its second and later ones, in the order the test asks for them.
std::string TestKey(const std::string& folder);

// The reference as an image (its kept rows only), and the rows of an image that a reference
// with that row step keeps.
QImage ToImage(const TReference& ref);
QImage KeptRowsOf(const QImage& image, int rowStep);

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

// The largest difference between our image and the reference, channel by channel, over the
// rows the reference keeps; -1 when the sizes differ. firstDiff, when given, describes the first
// pixel over tolerance.
int MaxDifference(const QImage& image, const TReference& ref, TAlpha alpha, int tolerance,
                  std::string* firstDiff);

// The image laid over white, opaque.
QImage OverWhite(const QImage& image);

} // namespace reference
