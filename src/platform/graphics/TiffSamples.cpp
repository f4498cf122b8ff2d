// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/TiffSamples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <tiffio.h>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

namespace tiffread {
namespace {

// The largest strip or tile buffer: the bound libtiff is given for its own buffers under
// the default limits. Under smaller limits (the fuzzers') it stays this default and is
// looser than libtiff's; the picture's size has been checked against those limits by
// then, and past 64 MiB a block may not be more than twice the picture (ReadSamples).
constexpr std::uint64_t kMaxBlockBytes = TiffAllocationBound(kPictureBudget);
constexpr std::uint64_t kMinBlockLimit = 64ULL * 1024 * 1024;

// Never returns, and callers depend on that: Buffer and ReadSamples go straight on to allocate or
// divide with the values they have just tested. A null message means the fault was found here, so
// only the fallback text describes it; decoding errors pass libtiff's own message.
[[noreturn]] void Fail(const char* message, const char* fallback) {
    FailPictureLibrary("TIFF", message, fallback);
}

// Calls fn(i, value) for count samples of a packed row: whole-byte widths in the host's
// byte order (libtiff has swapped them), other widths as a bit stream, high bit first.
template <class Fn> void ForEachRaw(const std::uint8_t* row, std::size_t count, int bits, Fn fn) {
    switch (bits) {
    case 8:
        for (std::size_t i = 0; i < count; ++i)
            fn(i, std::uint64_t(row[i]));
        return;
    case 16:
        for (std::size_t i = 0; i < count; ++i) {
            std::uint16_t v;
            // Copied rather than read through a cast pointer, so the row needs no particular
            // alignment.
            std::memcpy(&v, row + 2 * i, 2);
            fn(i, std::uint64_t(v));
        }
        return;
    case 24:
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = row + 3 * i;
            // No integer type is three bytes wide, so the value is put together by hand, taking
            // the low byte from whichever end the host's order has it.
            std::uint32_t v =
                std::endian::native == std::endian::little
                    ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                    : std::uint32_t(p[2]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]) << 16;
            fn(i, std::uint64_t(v));
        }
        return;
    case 32:
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t v;
            std::memcpy(&v, row + 4 * i, 4);
            fn(i, std::uint64_t(v));
        }
        return;
    case 64:
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t v;
            std::memcpy(&v, row + 8 * i, 8);
            fn(i, v);
        }
        return;
    default: {
        // The shift is defined because 64 bits has its own case above and UnsupportedLayout
        // refuses 33 to 63 bits before any row is unpacked.
        const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
        std::uint64_t acc = 0;
        int have = 0;
        std::size_t pos = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // Bytes are loaded only when a sample needs them, so count samples read exactly
            // RowBytes(count, bits) bytes and never run past the row. With 12 bits and the bytes
            // AB CD EF, two bytes give 0xABC and leave 0xD with have at 4; one more byte then
            // gives 0xDEF.
            while (have < bits) {
                acc = (acc << 8) | row[pos++];
                have += 8;
            }
            have -= bits;
            fn(i, (acc >> have) & mask);
            // Drops the bits already handed out. At most 7 bits are left over, so acc stays far
            // below 64 bits however long the row is.
            acc &= (std::uint64_t(1) << have) - 1;
        }
        return;
    }
    }
}

double SampleToDouble(std::uint64_t v, int bits) {
    switch (bits) {
    case 16:
        return HalfToDouble(std::uint16_t(v));
    case 24:
        return Float24ToDouble(std::uint32_t(v));
    case 32:
        return double(std::bit_cast<float>(std::uint32_t(v)));
    default:
        return std::bit_cast<double>(v);
    }
}

std::uint16_t ScaleFloat(double v, const TFloatRange& range, std::uint32_t top) {
    // When Low equals High the division gives an infinity or NaN, which the two tests below
    // settle: values above the range become top, values equal to it or below become 0.
    double t = (v - range.Low) / (range.High - range.Low);
    if (!(t > 0)) return 0; // NaN too
    if (t >= 1) return std::uint16_t(top);
    // Reached only with t strictly between 0 and 1, so the conversion cannot overflow. With top
    // 255, t = 0.5 gives 127.5 + 0.5, hence 128.
    return std::uint16_t(std::floor(t * top + 0.5));
}

// Bytes of a packed row of count samples.
std::uint64_t RowBytes(std::uint64_t count, int bits) {
    // Rounds up, as each row starts on a fresh byte: 3 samples of 1 bit take 1 byte, 3 samples of
    // 12 bits take 36 bits and so 5 bytes.
    return (count * std::uint64_t(bits) + 7) / 8;
}

// Turns packed rows into values, channel by channel.
class TUnpacker {
public:
    TUnpacker(const TSampleLayout& layout, const std::vector<TFloatRange>& ranges,
              std::vector<TFloatExtent>* extents)
        : FLayout(layout), FRanges(ranges), FExtents(extents), FTop(layout.Wide ? 65535 : 255) {
        // Channels the caller gave no range for get the default one, 0 to 1, so Unpack can index
        // by channel without a check.
        FRanges.resize(std::size_t(layout.Samples));
        // At most 65536 entries. Wider integers are scaled one by one in Unpack, which tells the
        // two apart by whether the table is empty.
        if (layout.Kind != TSampleKind::Float && layout.Bits <= 16) {
            FTable.resize(std::size_t(1) << layout.Bits);
            for (std::size_t v = 0; v < FTable.size(); ++v)
                FTable[v] = ScaleSample(v, layout.Bits, FTop);
        }
        FPlain = layout.Kind == TSampleKind::Unsigned && layout.SignedChannels == 0 &&
                 layout.RawChannels == 0 && !layout.Wide;
    }

    // count samples of one row, the first of channel `channel`; consecutive samples step
    // through the channels when contiguous, stay in it otherwise. Values go to out with
    // the given stride.
    void Unpack(const std::uint8_t* row, std::size_t count, int channel, bool stepChannels,
                std::uint16_t* out, std::size_t stride) {
        const int spp = FLayout.Samples, bits = FLayout.Bits;
        // The fast paths ignore channel and stepChannels, which is right only because FPlain means
        // that all channels are treated alike. At 8 bits ScaleSample would return the value
        // unchanged, so a copy is enough.
        if (FPlain && bits == 8) { // the common case, without a lookup
            for (std::size_t i = 0; i < count; ++i)
                out[i * stride] = row[i];
            return;
        }
        if (FPlain && bits == 16) {
            for (std::size_t i = 0; i < count; ++i) {
                std::uint16_t v;
                std::memcpy(&v, row + 2 * i, 2);
                out[i * stride] = FTable[v];
            }
            return;
        }
        // The sign bit of a sample. Flipping it moves two's complement values onto the unsigned
        // scale in order: at 8 bits, -128 (0x80) becomes 0, 0 becomes 128 and 127 (0x7F) becomes
        // 255.
        const std::uint64_t high =
            bits == 64 ? std::uint64_t(1) << 63 : std::uint64_t(1) << (bits - 1);
        const bool allSigned = FLayout.Kind == TSampleKind::Signed;
        int next = channel;
        ForEachRaw(row, count, bits, [&](std::size_t i, std::uint64_t v) {
            const int c = next;
            // Wraps after the last channel, so contiguous samples must start at a known channel; a
            // planar row keeps the channel it was given.
            if (stepChannels && ++next == spp) next = 0;
            std::uint16_t& o = out[i * stride];
            // Tested before the kind and the sign, so that a raw channel keeps its stored bits
            // even in a signed or floating-point layout. Only the low 16 bits survive.
            if (FLayout.RawChannels >> c & 1) {
                o = std::uint16_t(v);
                return;
            }
            if (FLayout.Kind == TSampleKind::Float) {
                double d = SampleToDouble(v, bits);
                // Infinities and NaN are left out, since one of them would spoil the extent. The
                // extent is taken from the value before scaling and so does not depend on FRanges;
                // a channel with no finite value keeps Min above Max.
                if (FExtents && std::isfinite(d)) {
                    TFloatExtent& e = (*FExtents)[std::size_t(c)];
                    e.Min = std::min(e.Min, d);
                    e.Max = std::max(e.Max, d);
                    if (d >= 0 && d <= 1) e.Inside = true;
                }
                o = ScaleFloat(d, FRanges[std::size_t(c)], FTop);
                return;
            }
            if (allSigned || (FLayout.SignedChannels >> c & 1)) v ^= high;
            o = FTable.empty() ? ScaleSample(v, bits, FTop) : FTable[std::size_t(v)];
        });
    }

private:
    // Held by reference: the layout must outlive the unpacker, whereas the ranges are copied.
    const TSampleLayout& FLayout;
    std::vector<TFloatRange> FRanges;
    std::vector<TFloatExtent>* FExtents;
    std::uint32_t FTop;
    bool FPlain = false;               // unsigned samples, all scaled to 8 bits
    std::vector<std::uint16_t> FTable; // scaled values of narrow integer samples
};

std::vector<std::uint8_t> Buffer(std::uint64_t bytes) {
    if (bytes == 0 || bytes > kMaxBlockBytes) Fail(nullptr, "bande ou tuile trop grande");
    return std::vector<std::uint8_t>(std::size_t(bytes), 0);
}

} // namespace

std::string UnsupportedLayout(const TSampleLayout& layout) {
    const std::string bits = " de " + std::to_string(layout.Bits) + " bits";
    if (layout.Samples < 1 || layout.Samples > kMaxSamplesPerPixel)
        return std::to_string(layout.Samples) + " échantillons par pixel";
    switch (layout.Kind) {
    case TSampleKind::Float:
        if (layout.Bits == 16 || layout.Bits == 24 || layout.Bits == 32 || layout.Bits == 64)
            return {};
        return "échantillons à virgule flottante" + bits;
    case TSampleKind::Signed:
        if (layout.Bits >= 2 && (layout.Bits <= 32 || layout.Bits == 64)) return {};
        return "échantillons signés" + bits;
    default:
        // Refusing 33 to 63 bits also protects the arithmetic elsewhere: ScaleSample's product and
        // ForEachRaw's bit stream count on at most 32 bits, with 64 handled apart.
        if (layout.Bits >= 1 && (layout.Bits <= 32 || layout.Bits == 64)) return {};
        return "échantillons" + bits;
    }
}

std::uint16_t ScaleSample(std::uint64_t value, int bits, std::uint32_t top) {
    if ((bits == 8 && top == 255) || (bits == 16 && top == 65535)) return std::uint16_t(value);
    // Neither the product nor 1 << 64 fits in 64 bits, so this width is scaled in floating point.
    if (bits >= 64) {
        long double t = static_cast<long double>(value) * top / 18446744073709551615.0L;
        return std::uint16_t(std::floor(t + 0.5L));
    }
    // value * top fits in 64 bits for samples of up to 32 bits.
    const std::uint64_t max = (std::uint64_t(1) << bits) - 1;
    // Adding half the divisor before dividing rounds to nearest in integers. With 3 bits and top
    // 255, value 2 gives (1020 + 7) / 14 = 73, for an exact 72.86.
    return std::uint16_t((2 * value * top + max) / (2 * max));
}

double HalfToDouble(std::uint16_t h) {
    // Exponent 0 holds zero and the subnormals, with no implied leading 1: the mantissa counts
    // steps of 2^-10 * 2^-14 = 2^-24. Otherwise 0x3800 has exponent 14 and mantissa 0, giving 2^-1
    // = 0.5.
    const int sign = h >> 15, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    double v;
    if (exponent == 0)
        v = std::ldexp(double(mantissa), -24);
    else if (exponent == 31)
        v = mantissa ? std::numeric_limits<double>::quiet_NaN()
                     : std::numeric_limits<double>::infinity();
    else
        v = std::ldexp(1.0 + mantissa / 1024.0, exponent - 15);
    return sign ? -v : v;
}

// Sign, 7 exponent bits (bias 63) and 16 mantissa bits.
double Float24ToDouble(std::uint32_t f) {
    // Bits above the 24th are ignored. Subnormals count steps of 2^-16 * 2^-62 = 2^-78; 0x3F8000
    // has exponent 63 and mantissa 32768, giving 1.5.
    const int sign = (f >> 23) & 1, exponent = (f >> 16) & 0x7F, mantissa = f & 0xFFFF;
    double v;
    if (exponent == 0)
        v = std::ldexp(double(mantissa), -78);
    else if (exponent == 127)
        v = mantissa ? std::numeric_limits<double>::quiet_NaN()
                     : std::numeric_limits<double>::infinity();
    else
        v = std::ldexp(1.0 + mantissa / 65536.0, exponent - 63);
    return sign ? -v : v;
}

void ReadSamples(TIFF* tif, const TSampleLayout& layout, const char* message,
                 const std::vector<TFloatRange>& ranges, std::vector<TFloatExtent>* extents,
                 const TSegmentFn& onSegment) {
    // Must come first: the shifts by width and channel and the sizes of the vectors below rest on
    // it.
    if (!UnsupportedLayout(layout).empty())
        Fail(nullptr, "disposition des échantillons non prise en charge");
    // Done before any unpacking, which indexes the extents by channel; whatever the caller had in
    // them is discarded.
    if (extents) extents->assign(std::size_t(layout.Samples), TFloatExtent{});
    TUnpacker unpacker(layout, ranges, extents);
    const int spp = layout.Samples, planes = layout.Planar ? spp : 1,
              sppInPlane = layout.Planar ? 1 : spp;
    const std::uint32_t width = layout.Width, height = layout.Height;

    // One block (a strip, or a tile) per plane at a time.
    std::uint32_t blockWidth = width, blockHeight = 0;
    const bool tiled = TIFFIsTiled(tif);
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &blockWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &blockHeight);
        if (blockWidth == 0 || blockHeight == 0) Fail(nullptr, "taille de tuile invalide");
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &blockHeight);
        // Without the tag libtiff reports the largest 32-bit number, meaning one strip for the
        // whole picture, which is cut to the height here. The height must be at least 1.
        blockHeight = std::clamp<std::uint32_t>(blockHeight, 1, height);
    }
    const std::uint64_t rowBytes =
        RowBytes(std::uint64_t(blockWidth) * std::uint64_t(sppInPlane), layout.Bits);
    // Divides instead of multiplying, so that the product on the next line is known to fit.
    if (rowBytes > kMaxBlockBytes / blockHeight) Fail(nullptr, "bande ou tuile trop grande");
    const std::uint64_t blockBytes = rowBytes * blockHeight;
    const tmsize_t libtiffBytes = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    // Rows are found at multiples of rowBytes, so a libtiff block smaller than that reckoning
    // means the two disagree on the layout.
    if (libtiffBytes <= 0 || std::uint64_t(libtiffBytes) < blockBytes)
        Fail(message, "taille de bande ou de tuile invalide");
    // The planes' blocks are all held at once, so the bound applies to their sum.
    if (std::uint64_t(planes) * blockBytes > kMaxBlockBytes)
        Fail(nullptr, "bande ou tuile trop grande");
    // A header can ask for tiles far larger than the picture, which a tiny file would make
    // us allocate: past 64 MiB, a block may not be more than twice the picture's own bytes.
    const std::uint64_t pictureBytes =
        RowBytes(std::uint64_t(width) * std::uint64_t(sppInPlane), layout.Bits) * height;
    // A 100 x 100 picture of 8-bit RGB has 30,000 bytes; a 5000 x 5000 tile for it would take
    // 75,000,000, over both limits, and is refused.
    if (blockBytes > kMinBlockLimit && blockBytes / 2 > pictureBytes)
        Fail(nullptr, "bande ou tuile trop grande");

    std::vector<std::vector<std::uint8_t>> blocks;
    blocks.resize(std::size_t(planes));
    for (auto& block : blocks)
        block = Buffer(blockBytes);
    std::vector<std::uint16_t> segment(std::size_t(std::min(blockWidth, width)) * std::size_t(spp));
    // Planar strips are numbered plane after plane. With 100 rows in strips of 30 there are 4 per
    // plane, so row 60 of plane 1 is in strip 1 * 4 + 2 = 6.
    const std::uint32_t stripsPerPlane = tiled ? 0 : (height + blockHeight - 1) / blockHeight;

    for (std::uint32_t y0 = 0; y0 < height; y0 += blockHeight) {
        const std::uint32_t rows = std::min(blockHeight, height - y0);
        for (std::uint32_t x0 = 0; x0 < width; x0 += blockWidth) {
            // Tiles at the right edge are padded to full width; the padding is not handed over. A
            // picture 300 wide in tiles of 256 gives runs of 256 and 44.
            const std::uint32_t columns = std::min(blockWidth, width - x0);
            for (int p = 0; p < planes; ++p) {
                std::vector<std::uint8_t>& block = blocks[std::size_t(p)];
                // A read may fill less than the block, as a shorter last strip does; the rest must
                // then be zero, not samples of the block before.
                std::fill(block.begin(), block.end(), 0);
                const tmsize_t got =
                    tiled
                        ? TIFFReadEncodedTile(tif,
                                              TIFFComputeTile(tif, x0, y0, 0, std::uint16_t(p)),
                                              block.data(), tmsize_t(blockBytes))
                        : TIFFReadEncodedStrip(tif,
                                               std::uint32_t(p) * stripsPerPlane + y0 / blockHeight,
                                               block.data(), tmsize_t(blockBytes));
                if (got < 0) Fail(message, tiled ? "tuile invalide" : "bande invalide");
            }
            // Starts only once every plane's block is decoded, as each run needs all its channels.
            // With tiles, a whole tile is handed over before its right-hand neighbour, so the
            // callback sees the same rows again with a larger x0.
            for (std::uint32_t r = 0; r < rows; ++r) {
                for (int p = 0; p < planes; ++p) {
                    const std::uint8_t* row = blocks[std::size_t(p)].data() + r * rowBytes;
                    // Plane p fills every spp-th value from position p, so both branches leave the
                    // same pixel-interleaved run.
                    if (layout.Planar)
                        unpacker.Unpack(row, columns, p, false, segment.data() + p,
                                        std::size_t(spp));
                    else
                        unpacker.Unpack(row, std::size_t(columns) * std::size_t(spp), 0, true,
                                        segment.data(), 1);
                }
                // The segment is overwritten by the next row, so the callback must use or copy the
                // values before it returns.
                onSegment(y0 + r, x0, columns, segment.data());
            }
        }
    }
}

} // namespace tiffread
