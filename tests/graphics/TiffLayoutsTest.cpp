// SPDX-License-Identifier: GPL-2.0-or-later
// The TIFF reader on every sample layout: small pictures written here with libtiff itself
// (any width of unsigned, signed and floating-point samples, contiguous and planar, strips
// and tiles, either byte order, palettes, CMYK, alpha), compared pixel for pixel over white
// with the values written, scaled to 8 bits; most of them also with ImageMagick's reading.
#include <gtest/gtest.h>
#include <ostream>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <tiffio.h>

#include "ReferenceDecoder.h"
#include "graphics/Bitmap.h"
#include "graphics/TiffReader.h"
#include "graphics/TiffSamples.h"

namespace fs = std::filesystem;

namespace {

// Checks a reader against pictures whose values can be computed again at any time, so no expected
// pixels are stored. RawSample and FloatSample are pure functions of the position and channel, and
// both sides start from them: StoredSample, PackedRow and WriteFixture turn them into a file,
// Expected8 and ExpectedOverWhite into the colour the reader should give. A change to these
// formulas therefore moves both sides together, while a change to the palette or the alpha rule
// must be made in the writer and in the expectation alike. The parameterised test runs over
// kCases; the other tests build their own cases and share only the fixture folder and the writer.
constexpr int kWidth = 21, kHeight = 18, kTile = 16, kRowsPerStrip = 5;
constexpr int kLogLuvTolerance = 8;

// Scrambles an index into 64 well-spread bits with no state, so the writer and the expectation get
// the same value for the same argument, in whatever order they ask. The arithmetic is unsigned and
// wraps by definition.
std::uint64_t Mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Describes one picture to write. The defaults stand for an uncompressed little-endian strip file
// with one 8-bit grey sample, so a table entry names only what differs. Designated initialisers
// must follow the order of declaration, so moving a field here breaks the entries that use it.
struct TCase {
    const char* Name;
    std::uint16_t Photometric = PHOTOMETRIC_MINISBLACK;
    int Bits = 8;
    // Counts the extra sample too: RGB with alpha is 4.
    int Samples = 1;
    std::uint16_t Format = SAMPLEFORMAT_UINT;
    bool Planar = false;
    bool Tiled = false;
    bool BigEndian = false;
    int Extra = -1;             // the kind of the last sample (EXTRASAMPLE_*); -1: none
    bool FloatsPastOne = false; // float values from 100 to 300 instead of around 0..1
    bool WithImageMagick = false;
    std::uint16_t Compression = COMPRESSION_NONE;
    int Inks = 0; // separated pictures: the number of inks of a multi-ink set
};
// Test names and messages show the case by its name.
void PrintTo(const TCase& c, std::ostream* out) {
    *out << c.Name;
}

// The channels before the extra one, which is always the last. The test is >= 0 and not > 0
// because EXTRASAMPLE_UNSPECIFIED is itself 0.
int Colours(const TCase& c) {
    return c.Samples - (c.Extra >= 0 ? 1 : 0);
}

// The sample of channel ch at (x, y), as stored: an integer of c.Bits bits, or a float.
std::uint64_t RawSample(const TCase& c, int x, int y, int ch) {
    // A shift by 64 is undefined in C++, so the full width gets its own branch. For 12 bits the
    // mask is 4095.
    const std::uint64_t mask = c.Bits == 64 ? ~0ULL : (1ULL << c.Bits) - 1;
    // The first pixels hold the extremes and the middle of the range.
    if (y == 0 && x < 3) return x == 0 ? 0 : x == 1 ? mask : mask / 2 + 1;
    // The key differs for each sample as long as x stays below 100 and ch below 10: (5, 2) in
    // channel 1 gives 2051.
    std::uint64_t v =
        Mix(std::uint64_t(y) * 1000 + std::uint64_t(x) * 10 + std::uint64_t(ch)) & mask;
    if (c.Photometric == PHOTOMETRIC_PALETTE && ch == 0) v &= (1ULL << std::min(c.Bits, 16)) - 1;
    // The call below asks for the alpha channel, whose index is not below Colours, so the
    // recursion ends after one step. The three fixed pixels above need no limit, since all their
    // channels, alpha included, hold the same value.
    if (c.Extra == EXTRASAMPLE_ASSOCALPHA && ch < Colours(c)) {
        // Associated colours are at most their alpha.
        const std::uint64_t alpha = RawSample(c, x, y, c.Samples - 1);
        // The remainder lies in 0..alpha: with alpha 99, 250 becomes 50. A full alpha is handled
        // apart because it limits nothing, and at 64 bits alpha + 1 would wrap to 0 and divide by
        // zero.
        v = alpha == mask ? v : v % (alpha + 1);
    }
    return v;
}

// Uses the same key as RawSample. The usual colours run from -20/256 to 276/256, so some pixels
// lie below 0 and some above 1 and exercise the clamping.
double FloatSample(const TCase& c, int x, int y, int ch) {
    const std::uint64_t h =
        Mix(std::uint64_t(y) * 1000 + std::uint64_t(x) * 10 + std::uint64_t(ch));
    // Values a half float holds exactly: k / 256 around 0..1 (some past both ends), or
    // whole numbers from 100 to 300.
    if (c.FloatsPastOne && ch < Colours(c)) return 100 + double(h % 201);
    // Alpha stays within 0..1, both ends included, even in a picture whose colours run from 100 to
    // 300.
    if (ch >= Colours(c)) return double(h % 257) / 256;
    return (double(h % 297) - 20) / 256;
}

// Bits of a float of that width holding v (v exactly representable).
std::uint64_t EncodeFloat(double v, int bits) {
    // For 32 and 64 bits the host's own float and double already have the wanted layout, and
    // memcpy takes their bits without breaking the aliasing rules. The two narrower widths are put
    // together by hand below.
    if (bits == 32) {
        float f = float(v);
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }
    if (bits == 64) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        return u;
    }
    // One sign bit, then the exponent, then the mantissa: 1 + 5 + 10 bits for 16, and 1 + 7 + 16
    // for 24.
    const int mantissaBits = bits == 16 ? 10 : 16, bias = bits == 16 ? 15 : 63;
    std::uint64_t sign = v < 0 ? 1 : 0;
    v = std::abs(v);
    // Zero has no leading one bit, so the formula below would give it a nonzero exponent. It is
    // stored as all zero bits after the sign.
    if (v == 0) return sign << (bits - 1);
    int e = 0;
    double m = std::frexp(v, &e); // v = m * 2^e, m in [0.5, 1)
    // frexp gives m in [0.5, 1), while the format wants 1.xxx, hence e - 1 here and 2 * m - 1
    // below. For -20/256 at 16 bits, m is 0.625 and e is -3: exponent 11, mantissa 256, and with
    // the sign 0xAD00. Only normal numbers work here; the smallest nonzero size FloatSample gives,
    // 1/256, has exponent 7 at 16 bits.
    std::uint64_t exponent = std::uint64_t(e - 1 + bias);
    std::uint64_t mantissa =
        std::uint64_t(std::llround((2 * m - 1) * double(1ULL << mantissaBits)));
    return sign << (bits - 1) | exponent << mantissaBits | mantissa;
}

// Signed integers take the RawSample branch as well: the same bits are written, and only the
// sample format tag makes them signed.
std::uint64_t StoredSample(const TCase& c, int x, int y, int ch) {
    if (c.Format == SAMPLEFORMAT_IEEEFP) return EncodeFloat(FloatSample(c, x, y, ch), c.Bits);
    return RawSample(c, x, y, ch);
}

// Appends count samples to a packed row: whole bytes in the host's order (libtiff swaps
// them for a file of the other order), other widths high bit first.
struct TBitWriter {
    std::vector<std::uint8_t> Bytes;
    int Used = 0; // bits used in the last byte
    void Put(std::uint64_t v, int bits) {
        // The low byte goes first, so 0x1234 at 16 bits gives 34 12. This branch leaves Used
        // alone, so it must not follow a partly filled byte; within one picture all samples have
        // one width, so the two ways of writing never mix.
        if (bits % 8 == 0) {
            for (int i = 0; i < bits / 8; ++i)
                Bytes.push_back(std::uint8_t(v >> (8 * i)));
            return;
        }
        // A new zero byte is added only when the last one is full, and samples may straddle bytes.
        // At 3 bits, 5 and then 3 are 101 and 011, which give 0xAC with Used at 6.
        for (int b = bits - 1; b >= 0; --b) {
            if (Used == 0) Bytes.push_back(0);
            if (v >> b & 1) Bytes.back() |= std::uint8_t(0x80 >> Used);
            Used = (Used + 1) % 8;
        }
    }
    void EndRow() { Used = 0; }
};

// Row y of a strip or tile from column x0, width pixels, for one plane (or all samples).
std::vector<std::uint8_t> PackedRow(const TCase& c, int x0, int width, int y, int plane) {
    // A new writer for each row makes the row start on a byte boundary, as TIFF requires, and
    // leaves zero bits at its end: 21 samples of 7 bits are 147 bits, so 19 bytes with 5 bits of
    // padding.
    TBitWriter w;
    for (int x = x0; x < x0 + width; ++x)
        for (int ch = 0; ch < c.Samples; ++ch) {
            if (c.Planar && ch != plane) continue;
            // Tiles reach past the picture and must still be complete. The second column covers x
            // from 16 to 31, of which only 16 to 20 are real; the rest is filled with zeros, which
            // must not show up in the picture read back.
            const bool inside = x < kWidth && y < kHeight;
            w.Put(inside ? StoredSample(c, x, y, ch) : 0, c.Bits);
        }
    return w.Bytes;
}

// Returns void because the ASSERT macros leave a function with a plain return.
void WriteFixture(const TCase& c, const fs::path& path) {
    // The mode letter fixes the byte order of the file, whatever the order of the host.
    TIFF* tif = TIFFOpen(path.c_str(), c.BigEndian ? "wb" : "wl");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, c.Bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, c.Samples);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, c.Format);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.Photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, c.Planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, c.Compression);
    // This tag belongs to the SGILOG codec and libtiff knows it only once the compression is set,
    // so it has to come after that call. It lets the writer hand over 32-bit floats and leaves the
    // log encoding to libtiff.
    if (c.Compression == COMPRESSION_SGILOG)
        TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
    if (c.Inks) {
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_MULTIINK);
        TIFFSetField(tif, TIFFTAG_NUMBEROFINKS, c.Inks);
    }
    if (c.Extra >= 0) {
        std::uint16_t kind = std::uint16_t(c.Extra);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (c.Photometric == PHOTOMETRIC_PALETTE) {
        // libtiff takes the length of the three tables from the bits per sample already set, not
        // from this call, so that tag must be set first and each table must hold 2^Bits entries.
        const std::size_t n = std::size_t(1) << c.Bits;
        std::vector<std::uint16_t> r(n), g(n), b(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Colour maps hold 16-bit values. Multiplying by 257 repeats the byte, so 200 becomes
            // 51400 (0xC8C8) and 255 becomes 65535, and scaling back to 8 bits returns the byte
            // that ExpectedOverWhite computes. Green starts at i + n so that it does not repeat
            // the red table.
            r[i] = std::uint16_t(Mix(i) % 256 * 257);
            g[i] = std::uint16_t(Mix(i + n) % 256 * 257);
            b[i] = std::uint16_t(i % 256 * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    // Planar files hold one full set of strips or tiles for each channel. In contiguous files a
    // single pass writes all the channels, and PackedRow ignores its plane argument.
    const int planes = c.Planar ? c.Samples : 1;
    if (c.Tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
        for (int p = 0; p < planes; ++p)
            for (int ty = 0; ty < kHeight; ty += kTile)
                for (int tx = 0; tx < kWidth; tx += kTile) {
                    std::vector<std::uint8_t> tile;
                    // Runs through all 16 rows even below the picture, because TIFFWriteTile
                    // expects a buffer for a whole tile. With 18 rows, the lower tiles hold 2 real
                    // rows and 14 of zeros.
                    for (int y = ty; y < ty + kTile; ++y) {
                        std::vector<std::uint8_t> row = PackedRow(c, tx, kTile, y, p);
                        tile.insert(tile.end(), row.begin(), row.end());
                    }
                    ASSERT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, std::uint16_t(p)), 0);
                }
    } else {
        // 18 rows make strips of 5, 5, 5 and 3, so the short last strip is covered too.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
        for (int p = 0; p < planes; ++p)
            for (int y = 0; y < kHeight; ++y) {
                // The row is built afresh for each write, because libtiff may swap the bytes of
                // the caller's buffer in place when the file has the other byte order.
                std::vector<std::uint8_t> row = PackedRow(c, 0, kWidth, y, p);
                ASSERT_EQ(TIFFWriteScanline(tif, row.data(), std::uint32_t(y), std::uint16_t(p)),
                          1);
            }
    }
    // Closing writes out the directory with the tags; before that the file cannot be read.
    TIFFClose(tif);
}

// 8-bit value of one sample as the reader is to show it.
int Expected8(const TCase& c, int x, int y, int ch, const std::vector<double>& range) {
    if (c.Format == SAMPLEFORMAT_IEEEFP) {
        // The given range applies to the colours only, and alpha is always measured against 0..1.
        // With a range of 100 to 300, a colour of 150 gives 0.25 * 255 = 63.75 and rounds to 64.
        const double lo = ch < Colours(c) ? range[0] : 0, hi = ch < Colours(c) ? range[1] : 1;
        const double t = std::clamp((FloatSample(c, x, y, ch) - lo) / (hi - lo), 0.0, 1.0);
        return int(std::floor(t * 255 + 0.5));
    }
    std::uint64_t v = RawSample(c, x, y, ch);
    // Flipping the top bit turns two's complement into an unsigned value in the same order: at 8
    // bits, -128 becomes 0, 0 becomes 128 and 127 becomes 255.
    if (c.Format == SAMPLEFORMAT_INT) v ^= c.Bits == 64 ? 1ULL << 63 : 1ULL << (c.Bits - 1);
    // The 64-bit maximum is a literal because 1ULL << 64 is undefined. It is a long double because
    // a plain double would round it up to 2^64.
    const long double max =
        c.Bits == 64 ? 18446744073709551615.0L : static_cast<long double>((1ULL << c.Bits) - 1);
    // Rounds to the nearest level: 512 of 1023 gives 127.62 and so 128.
    return int(std::floor(static_cast<long double>(v) * 255 / max + 0.5L));
}

// The expected pixel laid over white.
QRgb ExpectedOverWhite(const TCase& c, int x, int y, const std::vector<double>& range) {
    int v[4] = {};
    for (int ch = 0; ch < Colours(c) && ch < 4; ++ch)
        v[ch] = Expected8(c, x, y, ch, range);
    int r = 0, g = 0, b = 0;
    switch (c.Photometric) {
    case PHOTOMETRIC_PALETTE: {
        // Repeats the table formulas of WriteFixture without the factor 257, and the two must stay
        // in step. The index is the raw sample, not the one scaled to 8 bits.
        const std::size_t i = std::size_t(RawSample(c, x, y, 0)), n = std::size_t(1) << c.Bits;
        r = int(Mix(i) % 256);
        g = int(Mix(i + n) % 256);
        b = int(i % 256);
        break;
    }
    case PHOTOMETRIC_RGB:
        r = v[0], g = v[1], b = v[2];
        break;
    case PHOTOMETRIC_SEPARATED: { // from the inks as written
        const long double max = static_cast<long double>((1ULL << c.Bits) - 1);
        // The fourth sample is black. The light left by the ink and by the black is multiplied at
        // full depth and rounded once; reducing each to 8 bits first could shift the result by a
        // level. With 8 bits and 127 in both, 128 * 128 / 65025 * 255 is 64.25, so 64.
        auto ink = [&](int i) {
            const long double k = max - RawSample(c, x, y, 3), s = max - RawSample(c, x, y, i);
            return int(std::floor(s * k / (max * max) * 255 + 0.5L));
        };
        r = ink(0), g = ink(1), b = ink(2);
        break;
    }
    default:
        // MINISWHITE counts from white, so the scaled value is inverted: at 5 bits the sample 31
        // scales to 255 and shows as 0.
        r = g = b = c.Photometric == PHOTOMETRIC_MINISWHITE ? 255 - v[0] : v[0];
        break;
    }
    if (c.Extra == EXTRASAMPLE_ASSOCALPHA || c.Extra == EXTRASAMPLE_UNASSALPHA) {
        const int a = Expected8(c, x, y, c.Samples - 1, range);
        // Associated colours already carry their alpha, so only the white share is added: colour
        // 50 with alpha 100 gives 205. Unassociated ones are weighted here, and the 127 rounds to
        // nearest: (5000 + 39525 + 127) / 255 gives 175.
        auto over = [&](int k) {
            return c.Extra == EXTRASAMPLE_ASSOCALPHA ? std::min(255, k + 255 - a)
                                                     : (k * a + 255 * (255 - a) + 127) / 255;
        };
        r = over(r), g = over(g), b = over(b);
    }
    return qRgb(r, g, b);
}

// One extent is taken over all colour channels together, so they are stretched alike and keep
// their balance. Alpha is left out, as its values of at most 1 would pull the low end down.
std::vector<double> FloatRange(const TCase& c) {
    if (!c.FloatsPastOne) return {0, 1};
    double lo = INFINITY, hi = -INFINITY;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int ch = 0; ch < Colours(c); ++ch) {
                lo = std::min(lo, FloatSample(c, x, y, ch));
                hi = std::max(hi, FloatSample(c, x, y, ch));
            }
    return {lo, hi};
}

// A name serves as the file name and, through TestName, as the test name, so names must still
// differ once their punctuation has become underscores.
const TCase kCases[] = {
    // Unsigned integers of every width, grey and RGB.
    {.Name = "grey1", .Photometric = PHOTOMETRIC_MINISBLACK, .Bits = 1},
    {.Name = "grey3", .Photometric = PHOTOMETRIC_MINISBLACK, .Bits = 3},
    {.Name = "grey5-miniswhite", .Photometric = PHOTOMETRIC_MINISWHITE, .Bits = 5},
    {.Name = "grey7", .Photometric = PHOTOMETRIC_MINISBLACK, .Bits = 7},
    {.Name = "grey10", .Photometric = PHOTOMETRIC_MINISBLACK, .Bits = 10, .WithImageMagick = true},
    {.Name = "grey12", .Photometric = PHOTOMETRIC_MINISBLACK, .Bits = 12, .WithImageMagick = true},
    {.Name = "grey12-big-endian",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 12,
     .BigEndian = true,
     .WithImageMagick = true},
    {.Name = "grey14", .Photometric = PHOTOMETRIC_MINISBLACK, .Bits = 14, .WithImageMagick = true},
    {.Name = "grey16-big-endian",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 16,
     .BigEndian = true},
    {.Name = "grey24", .Photometric = PHOTOMETRIC_MINISBLACK, .Bits = 24},
    {.Name = "grey24-big-endian",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 24,
     .BigEndian = true},
    {.Name = "grey32", .Photometric = PHOTOMETRIC_MINISBLACK, .Bits = 32, .WithImageMagick = true},
    {.Name = "grey64", .Photometric = PHOTOMETRIC_MINISBLACK, .Bits = 64},
    {.Name = "grey64-big-endian",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 64,
     .BigEndian = true},
    {.Name = "grey7-tiled", .Photometric = PHOTOMETRIC_MINISBLACK, .Bits = 7, .Tiled = true},
    {.Name = "rgb3", .Photometric = PHOTOMETRIC_RGB, .Bits = 3, .Samples = 3},
    {.Name = "rgb5", .Photometric = PHOTOMETRIC_RGB, .Bits = 5, .Samples = 3},
    {.Name = "rgb7", .Photometric = PHOTOMETRIC_RGB, .Bits = 7, .Samples = 3},
    {.Name = "rgb10",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 10,
     .Samples = 3,
     .WithImageMagick = true},
    {.Name = "rgb12",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 12,
     .Samples = 3,
     .WithImageMagick = true},
    {.Name = "rgb14",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 14,
     .Samples = 3,
     .WithImageMagick = true},
    {.Name = "rgb24", .Photometric = PHOTOMETRIC_RGB, .Bits = 24, .Samples = 3},
    {.Name = "rgb32", .Photometric = PHOTOMETRIC_RGB, .Bits = 32, .Samples = 3},
    {.Name = "rgb64", .Photometric = PHOTOMETRIC_RGB, .Bits = 64, .Samples = 3},
    {.Name = "rgb12-planar",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 12,
     .Samples = 3,
     .Planar = true,
     .WithImageMagick = true},
    {.Name = "rgb10-tiled",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 10,
     .Samples = 3,
     .Tiled = true,
     .WithImageMagick = true},
    {.Name = "rgb16-tiled-planar-big-endian",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 16,
     .Samples = 3,
     .Planar = true,
     .Tiled = true,
     .BigEndian = true},
    // Uncompressed tiles of 768 bytes, no multiple of 1 KiB.
    {.Name = "rgb8-tiled",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 8,
     .Samples = 3,
     .Tiled = true,
     .WithImageMagick = true},
    // Signed integers, their range shifted to unsigned.
    // (ImageMagick shows signed 8-bit samples as unsigned ones.)
    {.Name = "signed8",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 8,
     .Samples = 1,
     .Format = SAMPLEFORMAT_INT},
    {.Name = "signed16",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 16,
     .Samples = 1,
     .Format = SAMPLEFORMAT_INT,
     .WithImageMagick = true},
    {.Name = "signed32",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 32,
     .Samples = 1,
     .Format = SAMPLEFORMAT_INT},
    {.Name = "signed16-rgb-big-endian",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 16,
     .Samples = 3,
     .Format = SAMPLEFORMAT_INT,
     .BigEndian = true},
    // Floating point: 0 to 1, clamped; or scaled by its own extent when all lie past 1.
    {.Name = "float16",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 16,
     .Samples = 1,
     .Format = SAMPLEFORMAT_IEEEFP},
    {.Name = "float24",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 24,
     .Samples = 1,
     .Format = SAMPLEFORMAT_IEEEFP},
    {.Name = "float32",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 32,
     .Samples = 1,
     .Format = SAMPLEFORMAT_IEEEFP},
    {.Name = "float64",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 64,
     .Samples = 1,
     .Format = SAMPLEFORMAT_IEEEFP},
    {.Name = "float32-rgb-planar",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 32,
     .Samples = 3,
     .Format = SAMPLEFORMAT_IEEEFP,
     .Planar = true},
    {.Name = "float16-rgb-tiled-big-endian",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 16,
     .Samples = 3,
     .Format = SAMPLEFORMAT_IEEEFP,
     .Tiled = true,
     .BigEndian = true},
    {.Name = "float32-past-one",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 32,
     .Samples = 1,
     .Format = SAMPLEFORMAT_IEEEFP,
     .FloatsPastOne = true},
    {.Name = "float64-rgba-past-one",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 64,
     .Samples = 4,
     .Format = SAMPLEFORMAT_IEEEFP,
     .Extra = EXTRASAMPLE_UNASSALPHA,
     .FloatsPastOne = true},
    // Palettes: 16-bit indexes, and an alpha channel.
    {.Name = "palette16", .Photometric = PHOTOMETRIC_PALETTE, .Bits = 16},
    {.Name = "palette8-alpha",
     .Photometric = PHOTOMETRIC_PALETTE,
     .Bits = 8,
     .Samples = 2,
     .Extra = EXTRASAMPLE_UNASSALPHA,
     .WithImageMagick = true},
    // CMYK.
    {.Name = "cmyk8",
     .Photometric = PHOTOMETRIC_SEPARATED,
     .Bits = 8,
     .Samples = 4,
     .WithImageMagick = true},
    {.Name = "cmyk16",
     .Photometric = PHOTOMETRIC_SEPARATED,
     .Bits = 16,
     .Samples = 4,
     .WithImageMagick = true},
    {.Name = "cmyk16-planar",
     .Photometric = PHOTOMETRIC_SEPARATED,
     .Bits = 16,
     .Samples = 4,
     .Planar = true,
     .WithImageMagick = true},
    // Alpha, associated (colours already multiplied) and unassociated.
    {.Name = "grey-alpha-unassociated",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 8,
     .Samples = 2,
     .Extra = EXTRASAMPLE_UNASSALPHA,
     .WithImageMagick = true},
    {.Name = "grey-alpha-associated",
     .Photometric = PHOTOMETRIC_MINISBLACK,
     .Bits = 8,
     .Samples = 2,
     .Extra = EXTRASAMPLE_ASSOCALPHA,
     .WithImageMagick = true},
    {.Name = "rgba16-unassociated",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 16,
     .Samples = 4,
     .Extra = EXTRASAMPLE_UNASSALPHA,
     .WithImageMagick = true},
    {.Name = "rgba8-associated-planar",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 8,
     .Samples = 4,
     .Planar = true,
     .Extra = EXTRASAMPLE_ASSOCALPHA,
     .WithImageMagick = true},
    // An unspecified extra sample is not alpha.
    {.Name = "rgb-extra-unspecified",
     .Photometric = PHOTOMETRIC_RGB,
     .Bits = 8,
     .Samples = 4,
     .Extra = EXTRASAMPLE_UNSPECIFIED},
};

// Serves both TEST_P and TEST_F. GetParam has a value only in the former, so the TEST_F tests
// build their own TCase.
class TiffLayouts : public testing::TestWithParam<TCase> {
protected:
    // A folder of this run's fixtures, removed when the program ends.
    static fs::path Folder() {
        // The local static is made on first use and destroyed at program exit. The process id
        // keeps test programs running side by side out of each other's folders.
        static const struct TFolder {
            fs::path Path =
                fs::temp_directory_path() / ("lumivel-tiff-layouts-" + std::to_string(getpid()));
            TFolder() { fs::create_directories(Path); }
            ~TFolder() {
                std::error_code ignored;
                // The overload with an error code keeps a failed removal from throwing out of the
                // destructor, which would end the program.
                fs::remove_all(Path, ignored);
            }
        } folder;
        return folder.Path;
    }
    // Writes the case's picture. LUMIVEL_TIFF_SEEDS names a folder that keeps a copy (the
    // fuzz target's seeds).
    static fs::path Fixture(const TCase& c) {
        const fs::path path = Folder() / (std::string(c.Name) + ".tif");
        WriteFixture(c, path);
        // The named folder must exist already, as copy_file does not create it and throws on
        // failure. Overwriting lets the tests run again over the same folder.
        if (const char* seeds = std::getenv("LUMIVEL_TIFF_SEEDS"))
            fs::copy_file(path, fs::path(seeds) / path.filename(),
                          fs::copy_options::overwrite_existing);
        return path;
    }
};

TEST_P(TiffLayouts, ReadAsWrittenScaledToEightBits) {
    const TCase& c = GetParam();
    const fs::path path = Fixture(c);
    const std::vector<std::uint8_t> bytes = ReadWholeFileBytes(path.string());
    std::unique_ptr<TGraphic> graphic;
    ASSERT_NO_THROW(graphic = ReadTiffPicture(bytes.data(), bytes.size()));
    // The cast to a reference throws std::bad_cast, and so fails the test, if the reader returns
    // another kind of graphic.
    const QImage& image = dynamic_cast<const TBitmap&>(*graphic).Image();
    ASSERT_EQ(image.width(), kWidth);
    ASSERT_EQ(image.height(), kHeight);
    const bool alpha = c.Extra == EXTRASAMPLE_ASSOCALPHA || c.Extra == EXTRASAMPLE_UNASSALPHA;
    EXPECT_EQ(graphic->Transparent(), alpha);

    const QImage ours = reference::OverWhite(image);
    const std::vector<double> range = FloatRange(c);
    // Without alpha the match must be exact. With it, ExpectedOverWhite rounds the samples and
    // then the blend, so one level of difference is allowed.
    const int tolerance = alpha ? 1 : 0;
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgb want = ExpectedOverWhite(c, x, y, range), got = ours.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                          std::abs(qBlue(got) - qBlue(want))});
            // Reports only the first pixel that is off. This must come before worst is updated:
            // once worst passes the tolerance, later pixels only raise the maximum that is checked
            // after the loop.
            if (d > tolerance && worst <= tolerance)
                ADD_FAILURE() << "(" << x << "," << y << ") ours " << std::hex << got << " written "
                              << want;
            worst = std::max(worst, d);
        }
    EXPECT_LE(worst, tolerance);

    if (c.WithImageMagick) {
        const auto ref = reference::Kept(reference::TestKey("tiff"), [&] {
            // The prefix forces the TIFF decoder and [0] picks the first picture. The options lay
            // the result over white, as was done with ours.
            return reference::Decode(reference::kImageMagickProgram,
                                     "tiff:" + path.string() + "[0]",
                                     "-background white -alpha remove");
        });
        ASSERT_FALSE(ref.Empty()) << "no kept reference picture";
        // With alpha, colour and alpha are each rounded to 8 bits before they are laid
        // over white, where ImageMagick blends 16-bit values.
        const int imTolerance = alpha ? 2 : 1;
        std::string where;
        EXPECT_LE(
            reference::MaxDifference(ours, ref, reference::TAlpha::Weighted, imTolerance, &where),
            imTolerance)
            << where;
    }
}

// GoogleTest accepts only letters, digits and underscores here, so grey5-miniswhite becomes
// grey5_miniswhite. The cast matters because isalnum is undefined for negative char values.
std::string TestName(const testing::TestParamInfo<TCase>& info) {
    std::string name = info.param.Name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffLayouts, testing::ValuesIn(kCases), TestName);

// LogLuv and LogL pictures come through libtiff's own conversion to 8-bit monitor values;
// ImageMagick converts LogLuv samples from their XYZ floating-point form (its LogL reading
// is off; GraphicsMagick's is the reference there).
TEST_F(TiffLayouts, LogLuvPicturesAreShownThroughLibtiffsConversion) {
    // No expected values are computed for these pictures; beyond reading without an exception,
    // they are judged only against the program named beside each case.
    const struct {
        TCase Case;
        std::string Program;
    } cases[] = {
        {{.Name = "logluv",
          .Photometric = PHOTOMETRIC_LOGLUV,
          .Bits = 32,
          .Samples = 3,
          .Format = SAMPLEFORMAT_IEEEFP,
          .Compression = COMPRESSION_SGILOG},
         reference::kImageMagickProgram},
        {{.Name = "logl",
          .Photometric = PHOTOMETRIC_LOGL,
          .Bits = 32,
          .Samples = 1,
          .Format = SAMPLEFORMAT_IEEEFP,
          .Compression = COMPRESSION_SGILOG},
         reference::kGraphicsMagickProgram},
    };
    for (const auto& [c, program] : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path path = Fixture(c);
        const std::vector<std::uint8_t> bytes = ReadWholeFileBytes(path.string());
        std::unique_ptr<TGraphic> graphic;
        ASSERT_NO_THROW(graphic = ReadTiffPicture(bytes.data(), bytes.size()));
        const QImage ours = reference::OverWhite(dynamic_cast<const TBitmap&>(*graphic).Image());
        const auto ref = reference::Kept(reference::TestKey("tiff"), [&] {
            return reference::Decode(program, "tiff:" + path.string() + "[0]", "");
        });
        ASSERT_FALSE(ref.Empty()) << "no kept reference picture";
        std::string where;
        EXPECT_LE(reference::MaxDifference(ours, ref, reference::TAlpha::Weighted, kLogLuvTolerance,
                                           &where),
                  kLogLuvTolerance)
            << where;
    }
}

// Tile sizes from a header that would need far more memory than the picture are refused
// before anything is allocated.
TEST_F(TiffLayouts, TilesFarLargerThanThePictureAreRefusedBeforeAllocation) {
    // The case must stay little-endian, since the header is parsed low byte first below. Four
    // 16-bit samples make 8 bytes a pixel: 4096 * 4096 * 8 is 128 MiB, against 21 * 18 * 8 = 3024
    // bytes of picture.
    const TCase c{.Name = "huge-tiles",
                  .Photometric = PHOTOMETRIC_RGB,
                  .Bits = 16,
                  .Samples = 4,
                  .Tiled = true,
                  .Extra = EXTRASAMPLE_UNASSALPHA};
    std::vector<std::uint8_t> bytes = ReadWholeFileBytes(Fixture(c).string());
    // The tile width and length entries (tags 322 and 323, short or long) become 4096: a
    // tile of 128 MiB for a picture of 3 KiB.
    const std::uint32_t ifd =
        bytes[4] | bytes[5] << 8 | bytes[6] << 16 | std::uint32_t(bytes[7]) << 24;
    // In a classic TIFF file, bytes 4 to 7 give the offset of the directory, which starts with a
    // 2-byte count followed by entries of 12 bytes: tag, type, count, and the value from byte 8.
    const unsigned entries = bytes[ifd] | bytes[ifd + 1] << 8;
    int patched = 0;
    for (unsigned i = 0; i < entries; ++i) {
        std::uint8_t* e = &bytes[ifd + 2 + 12 * i];
        const unsigned tag = e[0] | e[1] << 8;
        if (tag != 322 && tag != 323) continue;
        std::memset(e + 8, 0, 4);
        e[9] = 0x10; // 4096, little-endian, whether short or long
        ++patched;
    }
    // Makes sure both entries were found; otherwise the reader would be given a sound file and the
    // failure would point to the wrong place.
    ASSERT_EQ(patched, 2);
    // A try block instead of EXPECT_THROW, because the message is checked as well. An exception of
    // another type passes through and fails the test.
    try {
        ReadTiffPicture(bytes.data(), bytes.size());
        ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Image TIFF illisible : bande ou tuile trop grande");
    }
}

// Layouts still refused say what they are.
TEST_F(TiffLayouts, RefusedLayoutsAreNamedInTheMessage) {
    // Only the refusal is checked here, never a pixel, so the sample values do not matter: float8
    // simply stores the low byte of what EncodeFloat returns.
    const struct {
        TCase Case;
        const char* Message;
    } cases[] = {
        {{.Name = "grey48", .Bits = 48},
         "Image TIFF non prise en charge : échantillons de 48 bits"},
        {{.Name = "float8", .Bits = 8, .Format = SAMPLEFORMAT_IEEEFP},
         "Image TIFF non prise en charge : échantillons à virgule flottante de 8 bits"},
        {{.Name = "complex", .Bits = 32, .Format = SAMPLEFORMAT_COMPLEXINT},
         "Image TIFF non prise en charge : échantillons complexes"},
        {{.Name = "inks6", .Photometric = PHOTOMETRIC_SEPARATED, .Samples = 6, .Inks = 6},
         "Image TIFF non prise en charge : images séparées en 6 encres"},
        {{.Name = "logluv-uncompressed",
          .Photometric = PHOTOMETRIC_LOGLUV,
          .Bits = 16,
          .Samples = 3,
          .Format = SAMPLEFORMAT_INT},
         "Image TIFF non prise en charge : images LogLuv sans compression SGILOG"},
    };
    // Only EXPECT checks are used in the loop itself, so one wrong message does not stop the
    // remaining cases, and the trace adds the case name to each failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case.Name);
        const fs::path path = Fixture(c.Case);
        const std::vector<std::uint8_t> bytes = ReadWholeFileBytes(path.string());
        try {
            ReadTiffPicture(bytes.data(), bytes.size());
            ADD_FAILURE() << "read";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

} // namespace
