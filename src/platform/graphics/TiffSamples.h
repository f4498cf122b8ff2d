// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The samples of a TIFF picture as libtiff hands them over, strip by strip or tile by tile,
// contiguous or one plane per sample, unpacked into rows of 16-bit values: each sample
// scaled to 0..255 (or 0..65535) by its own width, or kept as stored (palette indexes).

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

typedef struct tiff TIFF;

namespace tiffread {

enum class TSampleKind { Unsigned, Signed, Float };

struct TSampleLayout {
    std::uint32_t Width = 0, Height = 0;
    int Bits = 8;    // per sample
    int Samples = 1; // per pixel
    TSampleKind Kind = TSampleKind::Unsigned;
    bool Planar = false;
    // Channels read as signed whatever the kind (bit n: channel n), such as a* and b* of
    // L*a*b*; their range is shifted to unsigned as for signed samples.
    std::uint32_t SignedChannels = 0;
    // Channels handed over as stored instead of scaled (up to 16 bits).
    std::uint32_t RawChannels = 0;
    // Scaled to 0..65535 instead of 0..255, for colours computed from several samples.
    bool Wide = false;
};

// The most samples a pixel may have.
constexpr int kMaxSamplesPerPixel = 16;

// Empty when samples of that layout can be unpacked; otherwise what is refused, such as
// "48-bit samples".
std::string UnsupportedLayout(const TSampleLayout& layout);

// How one channel's floating-point samples map onto 0..255: Low shows as 0, High as 255,
// values past them are clamped.
struct TFloatRange {
    double Low = 0, High = 1;
};

// The finite floating-point values met in one channel.
struct TFloatExtent {
    double Min = std::numeric_limits<double>::infinity();
    double Max = -std::numeric_limits<double>::infinity();
    bool Inside = false; // some value lies in 0..1
};

// One sample scaled to 0..top (255 or 65535) by its width, rounding half up.
std::uint16_t ScaleSample(std::uint64_t value, int bits, std::uint32_t top = 255);
// Floating-point samples of 16, 24, 32 and 64 bits, as handed over (in the host's order).
double HalfToDouble(std::uint16_t bits);
double Float24ToDouble(std::uint32_t bits);

// A run of one row held by one strip or tile: count pixels from column x0 of row y, with
// Samples values a pixel.
using TSegmentFn = std::function<void(std::uint32_t y, std::uint32_t x0, std::uint32_t count,
                                      const std::uint16_t* values)>;

// The largest single buffer libtiff may allocate for a picture of at most maxPixels
// pixels: 64 MiB and eight bytes a pixel.
constexpr std::uint64_t TiffAllocationBound(std::int64_t maxPixels) {
    return 64ULL * 1024 * 1024 + static_cast<std::uint64_t>(maxPixels) * 8;
}

// Reads every strip or tile of the current directory once, in file order, and hands each
// row run over. Throws EInvalidGraphic when libtiff cannot decode a strip or tile, with
// libtiff's last message (message) when it left one.
void ReadSamples(TIFF* tif, const TSampleLayout& layout, const char* message,
                 const std::vector<TFloatRange>& ranges, std::vector<TFloatExtent>* extents,
                 const TSegmentFn& onSegment);

} // namespace tiffread
