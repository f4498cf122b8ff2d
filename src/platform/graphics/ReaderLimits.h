// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What every picture reader shares before it allocates: one budget for the size of a
// decoded picture, one check of a declared size against it, one check that the file holds
// enough data to fill that size, and one way to allocate the picture's pixels.

#include <cstdint>

#include <QImage>

#include "graphics/Bitmap.h"
#include "graphics/Graphic.h"

// The most pixels a decoded picture may have: 16384 x 16384, far above an A3 page scanned
// at 600 dpi. Decoding, drawing and encoding such a picture stays within a few gigabytes.
constexpr std::int64_t kPictureBudget = 16384LL * 16384LL;
// The longest side a picture may have: the longest a JPEG frame holds, since every picture
// becomes one in a PDF.
constexpr int kMaxPictureSide = 65500;

// Size limits a reader applies before it allocates any pixel. The program reads with the
// defaults; the fuzz targets pass smaller ones, so that a tiny hostile header cannot make
// every run allocate a gigabyte.
struct TDecodeLimits {
    int MaxSide = kMaxPictureSide;
    std::int64_t MaxPixels = kPictureBudget;
};

// The limits the fuzz targets read with.
inline constexpr TDecodeLimits kFuzzLimits{4096, 1 << 22};

// Refuses a declared picture size before anything of that size is allocated: an empty
// side is a damaged file ("<format> image is not valid (bad size)"), a size beyond the
// limits a picture too large (EPictureTooLarge, in French).
void CheckPictureSize(std::int64_t width, std::int64_t height, const TDecodeLimits& limits,
                      const char* format);

// Refuses a picture whose pixels need at least needed bytes of data when the file holds
// only available: "<format> image is not valid (file too short for its size)".
void CheckDataFills(std::uint64_t needed, std::uint64_t available, const char* format);

// A new image of that size and format after the size check; EOutOfMemory when memory is
// short. The pixels are zero (palette index 0, transparent black).
QImage NewImage(std::int64_t width, std::int64_t height, QImage::Format format,
                const TDecodeLimits& limits, const char* formatName);

// An image that a reader or converter made and that may be null because memory ran out:
// returned as it is, or EOutOfMemory.
QImage Allocated(QImage image);

// Throws EInvalidGraphic naming the format and the fault, in French: "Image <format>
// illisible : <fault>".
[[noreturn]] void FailPicture(const char* format, const char* fault);
// The same for a decoding library's failure: its own text, when it gave one, follows in
// parentheses ("Image <format> illisible (<text>)"); otherwise our fault as above.
[[noreturn]] void FailPictureLibrary(const char* format, const char* libraryText,
                                     const char* fault);
