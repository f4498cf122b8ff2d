// SPDX-License-Identifier: GPL-2.0-or-later
// Every BMP, Targa and PCX sample of the shared collection, valid and bad, through our
// readers. Valid samples are compared pixel by pixel with an independent decoder's reading
// (ImageMagick, or GraphicsMagick where ImageMagick is known to misread a variant), kept as a
// reference picture.
#include <gtest/gtest.h>
#include <ostream>

#include <filesystem>
#include <map>
#include <set>

#include "ReferenceDecoder.h"
#include "Samples.h"
#include "graphics/BmpReader.h"
#include "graphics/PcxReader.h"
#include "graphics/TgaReader.h"

using namespace reference;
namespace fs = std::filesystem;

namespace {

const fs::path kSamples = LUMIVEL_SAMPLES_DIR;

std::unique_ptr<TBitmap> DecodeAs(const std::string& format, const std::vector<std::uint8_t>& bytes,
                                  const TDecodeLimits& limits = {}) {
    if (format == "bmp") return DecodeBmp(bytes.data(), bytes.size(), limits);
    if (format == "tga") return DecodeTga(bytes.data(), bytes.size(), limits);
    return DecodePcx(bytes.data(), bytes.size(), limits);
}

constexpr TPixelFormat pf1 = TPixelFormat::pf1bit, pf8 = TPixelFormat::pf8bit,
                       pf15 = TPixelFormat::pf15bit, pf16 = TPixelFormat::pf16bit,
                       pf24 = TPixelFormat::pf24bit, pf32 = TPixelFormat::pf32bit;

enum TReferenceKind {
    kImageMagick,    // ImageMagick on the file itself
    kGraphicsMagick, // GraphicsMagick on the file itself
    kSibling,        // ImageMagick on another sample holding the same picture
    kRepacked,       // ImageMagick on the file rewritten by the test in a form it reads
    kRefused,        // the reader refuses the file (variants we do not read)
};

struct TValidCase {
    const char* File;
    TPixelFormat Format;
    bool Alpha; // whether the bitmap keeps an alpha channel
    TReferenceKind Reference = kImageMagick;
    const char* Sibling = nullptr;
    int Tolerance = 0;
    int Bits[4] = {8, 8, 8, 8}; // channel depths compared (the reference rounds them down)
};
// Test names and messages show the case by its name.
void PrintTo(const TValidCase& c, std::ostream* out) {
    *out << c.File;
}

// The case's name in test names and kept references: "pal2_bmp".
std::string CaseName(const TValidCase& c) {
    std::string name =
        fs::path(c.File).stem().string() + "_" + fs::path(c.File).extension().string().substr(1);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// Expected outcome of each valid sample. Where the reference is not ImageMagick on the
// file itself, the reason is given.
const std::vector<TValidCase> kValid = {
    {"bmp/valid/hopper.bmp", pf24, false},
    {"bmp/valid/hopper_rle8.bmp", pf8, false},
    {"bmp/valid/hopper_rle8_grayscale.bmp", pf8, false},
    {"bmp/valid/pal1.bmp", pf1, false},
    {"bmp/valid/pal1bg.bmp", pf1, false},
    {"bmp/valid/pal1p1.bmp", pf1, false},
    {"bmp/valid/pal1wb.bmp", pf1, false},
    // ImageMagick has no 2-bit BMP: the test re-packs the pixels as a 4-bit file.
    {"bmp/valid/pal2.bmp", pf8, false, kRepacked},
    {"bmp/valid/pal4.bmp", pf8, false},
    {"bmp/valid/pal4rle.bmp", pf8, false},
    {"bmp/valid/pal4rletrns.bmp", pf8, false},
    {"bmp/valid/pal8-0.bmp", pf8, false},
    {"bmp/valid/pal8.bmp", pf8, false},
    {"bmp/valid/pal8nonsquare.bmp", pf8, false},
    {"bmp/valid/pal8offs.bmp", pf8, false},
    {"bmp/valid/pal8os2.bmp", pf8, false},
    {"bmp/valid/pal8os2sp.bmp", pf8, false},
    {"bmp/valid/pal8os2v2-16.bmp", pf8, false},
    // ImageMagick and GraphicsMagick both garble the 64-byte OS/2 header's colours.
    {"bmp/valid/pal8os2v2.bmp", pf8, false, kSibling, "bmp/valid/pal8.bmp"},
    // ImageMagick refuses a colour table longer than 256 entries.
    {"bmp/valid/pal8oversizepal.bmp", pf8, false, kSibling, "bmp/valid/pal8.bmp"},
    {"bmp/valid/pal8rle.bmp", pf8, false},
    {"bmp/valid/pal8rletrns.bmp", pf8, false},
    {"bmp/valid/pal8topdown.bmp", pf8, false},
    {"bmp/valid/pal8v4.bmp", pf8, false},
    {"bmp/valid/pal8v5.bmp", pf8, false},
    {"bmp/valid/pal8w124.bmp", pf8, false},
    {"bmp/valid/pal8w125.bmp", pf8, false},
    {"bmp/valid/pal8w126.bmp", pf8, false},
    // ImageMagick widens 2-, 3- and 1-bit fields by shifting: compare those bits.
    {"bmp/valid/rgb16-231.bmp", pf24, false, kImageMagick, nullptr, 0, {2, 3, 1, 8}},
    {"bmp/valid/rgb16-565.bmp", pf16, false},
    {"bmp/valid/rgb16-565pal.bmp", pf16, false},
    {"bmp/valid/rgb16.bmp", pf15, false},
    {"bmp/valid/rgb24.bmp", pf24, false},
    {"bmp/valid/rgb24jpeg.bmp", pf24, false, kRefused},
    {"bmp/valid/rgb24largepal.bmp", pf24, false},
    {"bmp/valid/rgb24lprof.bmp", pf24, false},
    {"bmp/valid/rgb24pal.bmp", pf24, false},
    {"bmp/valid/rgb24png.bmp", pf24, false, kRefused},
    {"bmp/valid/rgb24prof.bmp", pf24, false},
    {"bmp/valid/rgb32-111110.bmp", pf32, false, kImageMagick, nullptr, 1},
    {"bmp/valid/rgb32.bmp", pf32, false},
    // Its alpha field is 0 in every pixel: opaque.
    {"bmp/valid/rgb32bf-abgr.bmp", pf32, false},
    {"bmp/valid/rgb32bf-rgba.bmp", pf32, true},
    {"bmp/valid/rgb32bf-xbgr.bmp", pf32, false},
    {"bmp/valid/rgb32bf.bmp", pf32, false},
    // Plain 32 bits have no alpha, whatever the fourth byte holds.
    {"bmp/valid/rgb32fakealpha.bmp", pf32, false},
    {"bmp/valid/rgb32h52.bmp", pf32, false},
    {"bmp/valid/rgba16-4444.bmp", pf32, true, kImageMagick, nullptr, 0, {4, 4, 4, 4}},
    {"bmp/valid/rgba32.bmp", pf32, true},
    // ImageMagick does not know BI_ALPHABITFIELDS; rgba32.bmp is the same picture.
    {"bmp/valid/rgba32abf.bmp", pf32, true, kSibling, "bmp/valid/rgba32.bmp"},
    {"bmp/valid/rgba32h56.bmp", pf32, true},

    {"tga/valid/1x1_l_bl_raw.tga", pf8, false},
    {"tga/valid/1x1_l_bl_rle.tga", pf8, false},
    {"tga/valid/1x1_l_tl_raw.tga", pf8, false},
    {"tga/valid/1x1_l_tl_rle.tga", pf8, false},
    {"tga/valid/200x32_l_bl_raw.tga", pf8, false},
    {"tga/valid/200x32_l_bl_rle.tga", pf8, false},
    {"tga/valid/200x32_l_tl_raw.tga", pf8, false},
    {"tga/valid/200x32_l_tl_rle.tga", pf8, false},
    // ImageMagick reads 16-bit grey with alpha as 5-5-5 colour, GraphicsMagick not at
    // all: the test rewrites the pixels as 32-bit colour (grey, grey, grey, alpha).
    {"tga/valid/200x32_la_bl_raw.tga", pf32, true, kRepacked},
    {"tga/valid/200x32_la_bl_rle.tga", pf32, true, kRepacked},
    {"tga/valid/200x32_la_tl_raw.tga", pf32, true, kRepacked},
    {"tga/valid/200x32_la_tl_rle.tga", pf32, true, kRepacked},
    {"tga/valid/200x32_p_bl_raw.tga", pf8, false},
    {"tga/valid/200x32_p_bl_raw_origin.tga", pf8, false},
    {"tga/valid/200x32_p_bl_rle.tga", pf8, false},
    {"tga/valid/200x32_p_tl_raw.tga", pf8, false},
    {"tga/valid/200x32_p_tl_rle.tga", pf8, false},
    {"tga/valid/200x32_rgb_bl_raw.tga", pf24, false},
    {"tga/valid/200x32_rgb_bl_rle.tga", pf24, false},
    {"tga/valid/200x32_rgb_tl_raw.tga", pf24, false},
    {"tga/valid/200x32_rgba_bl_raw.tga", pf32, true},
    {"tga/valid/200x32_rgba_bl_rle.tga", pf32, true},
    {"tga/valid/200x32_rgba_tl_raw.tga", pf32, true},
    {"tga/valid/200x32_rgba_tl_rle.tga", pf32, true},
    {"tga/valid/cross_scan_line.tga", pf8, false},
    {"tga/valid/la.tga", pf32, true, kRepacked},
    {"tga/valid/p_16.tga", pf8, false},
    // No attribute bits and an extension area saying "no alpha": opaque (ImageMagick
    // keeps the fourth byte as alpha; colours are compared).
    {"tga/valid/rgb32rle.tga", pf32, false},
    {"tga/valid/rgb32rle_bottom_right.tga", pf32, false},
    {"tga/valid/rgb32rle_top_right.tga", pf32, false},
    {"tga/valid/rgba16.tga", pf32, true, kImageMagick, nullptr, 1},
    {"tga/valid/tga_id_field.tga", pf24, false},

    // 12 bytes per line for 88 pixels of 8 bits, and RLE data for 2647 of the 4576 bytes
    // a corrected stride would need: a damaged file.
    {"pcx/valid/01r_00.pcx", pf8, false, kRefused},
    {"pcx/valid/odd_stride.pcx", pf8, false},
    {"pcx/valid/p_4_planes.pcx", pf8, false},
    // ImageMagick inverts 1-bit PCX (it shows the "white" sample black).
    {"pcx/valid/pil184.pcx", pf1, false, kGraphicsMagick},
    {"pcx/valid/ver2_8_palette_4bpp_10x10_white.pcx", pf8, false},
    {"pcx/valid/ver3_0_palette_1bpp_10x10_white.pcx", pf1, false, kGraphicsMagick},
    {"pcx/valid/ver3_0_palette_24bpp_10x10_white.pcx", pf24, false},
    {"pcx/valid/ver3_0_palette_2bpp_10x10_white.pcx", pf8, false},
    {"pcx/valid/ver3_0_palette_4bpp_10x10_white.pcx", pf8, false},
    {"pcx/valid/ver3_0_palette_8bpp_10x10_white.pcx", pf8, false},
};

// A 2-bit BMP re-packed as 4 bits per pixel: same headers and palette, bit count 4,
// each row's 2-bit indexes written as nibbles in 32-bit padded rows.
std::vector<std::uint8_t> Bmp2To4(const std::vector<std::uint8_t>& src) {
    auto u32 = [&](std::size_t o) {
        return std::uint32_t(src[o] | src[o + 1] << 8 | src[o + 2] << 16 | src[o + 3] << 24);
    };
    const std::uint32_t offBits = u32(10);
    const int width = static_cast<int>(u32(18));
    const int height = std::abs(static_cast<int>(u32(22)));
    const std::size_t inStride = (width * 2 + 31) / 32 * 4, outStride = (width * 4 + 31) / 32 * 4;
    std::vector<std::uint8_t> out(src.begin(), src.begin() + offBits);
    out[28] = 4;
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(outStride, 0);
        for (int x = 0; x < width; ++x) {
            const int index = (src[offBits + y * inStride + x / 4] >> (6 - 2 * (x % 4))) & 3;
            row[x / 2] |= static_cast<std::uint8_t>(index << (x % 2 ? 0 : 4));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    // The file size and the image size follow the new rows, as a strict reader checks them.
    auto put32 = [&](std::size_t o, std::size_t v) {
        for (int i = 0; i < 4; ++i)
            out[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(2, out.size());
    put32(34, out.size() - offBits);
    return out;
}

// A 16-bit grey-and-alpha Targa rewritten as 32-bit colour: every (grey, alpha) pixel
// becomes (grey, grey, grey, alpha); RLE packets keep their headers.
std::vector<std::uint8_t> TgaGreyAlphaTo32(const std::vector<std::uint8_t>& src) {
    std::vector<std::uint8_t> out(src.begin(), src.begin() + 18 + src[0]);
    const bool rle = src[2] == 11;
    out[2] = rle ? 10 : 2;
    out[16] = 32;
    const std::size_t pixels =
        std::size_t(src[12] | src[13] << 8) * std::size_t(src[14] | src[15] << 8);
    auto putPixel = [&](std::size_t at) {
        out.insert(out.end(), {src[at], src[at], src[at], src[at + 1]});
    };
    std::size_t p = out.size(), done = 0;
    while (done < pixels) {
        if (!rle) {
            putPixel(p);
            p += 2;
            ++done;
            continue;
        }
        const std::uint8_t head = src[p++];
        const std::size_t n = (head & 0x7f) + 1;
        out.push_back(head);
        if (head & 0x80) {
            putPixel(p);
            p += 2;
        } else
            for (std::size_t i = 0; i < n; ++i, p += 2)
                putPixel(p);
        done += n;
    }
    return out;
}

TReference ReferenceFor(const TValidCase& c, const std::string& format) {
    switch (c.Reference) {
    case kImageMagick:
        return DecodeFirstUpright(kImageMagickProgram, kSamples / c.File, format);
    case kGraphicsMagick:
        return DecodeFirstUpright(kGraphicsMagickProgram, kSamples / c.File, format);
    case kSibling:
        return DecodeFirstUpright(kImageMagickProgram, kSamples / c.Sibling, format);
    case kRepacked: {
        const auto bytes = ReadWholeFileBytes(kSamples / c.File);
        const fs::path tmp = fs::temp_directory_path() /
                             ("lumivel-repacked-" + fs::path(c.File).filename().string());
        WriteWholeFile(tmp, format == "bmp" ? Bmp2To4(bytes) : TgaGreyAlphaTo32(bytes));
        TReference ref = DecodeFirstUpright(kImageMagickProgram, tmp, format);
        fs::remove(tmp);
        return ref;
    }
    case kRefused:
        break;
    }
    return {};
}

// Rounds every channel down to the compared bit depth.
QImage Quantised(const QImage& image, const int bits[4]) {
    QImage q = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < q.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(q.scanLine(y));
        for (int x = 0; x < q.width(); ++x) {
            auto cut = [](int v, int b) { return v >> (8 - b) << (8 - b); };
            row[x] = qRgba(cut(qRed(row[x]), bits[0]), cut(qGreen(row[x]), bits[1]),
                           cut(qBlue(row[x]), bits[2]), cut(qAlpha(row[x]), bits[3]));
        }
    }
    return q;
}

void QuantiseReference(TReference& ref, const int bits[4]) {
    for (std::size_t i = 0; i < ref.Rgba.size(); ++i) {
        const int b = bits[i % 4];
        ref.Rgba[i] = static_cast<std::uint8_t>(ref.Rgba[i] >> (8 - b) << (8 - b));
    }
}

class RasterValidSample : public testing::TestWithParam<TValidCase> {};

} // namespace

TEST_P(RasterValidSample, LoadsWithTheReferenceColours) {
    const TValidCase& c = GetParam();
    const fs::path path = kSamples / c.File;
    NEED_SAMPLES(path);
    const std::string format = path.extension().string().substr(1);
    const auto bytes = ReadWholeFileBytes(path);
    if (c.Reference == kRefused) {
        EXPECT_THROW(DecodeAs(format, bytes), EInvalidGraphic);
        return;
    }
    std::unique_ptr<TBitmap> bitmap = DecodeAs(format, bytes);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->PixelFormat(), c.Format);
    EXPECT_EQ(bitmap->Image().hasAlphaChannel(), c.Alpha);

    TReference ref =
        Kept(std::string("samples/") + c.File, [&] { return ReferenceFor(c, format); });
    ASSERT_FALSE(ref.Empty()) << "no kept reference picture";
    QImage ours = bitmap->Image();
    if (c.Bits[0] != 8 || c.Bits[1] != 8 || c.Bits[2] != 8 || c.Bits[3] != 8) {
        ours = Quantised(ours, c.Bits);
        QuantiseReference(ref, c.Bits);
    }
    std::string diff;
    const int worst =
        MaxDifference(ours, ref, c.Alpha ? TAlpha::Compared : TAlpha::Ignored, c.Tolerance, &diff);
    ASSERT_NE(worst, -1) << "size " << ours.width() << "x" << ours.height() << ", reference "
                         << ref.Width << "x" << ref.Height;
    EXPECT_LE(worst, c.Tolerance) << diff;
}

INSTANTIATE_TEST_SUITE_P(Samples, RasterValidSample, testing::ValuesIn(kValid),
                         [](const testing::TestParamInfo<TValidCase>& test) {
                             return CaseName(test.param);
                         });

// Each sample of the valid folders has its row above, so that a sample added later is
// not left out silently.
TEST(RasterSamples, EveryValidSampleHasAnExpectedOutcome) {
    NEED_SAMPLES(kSamples / "bmp");
    std::set<std::string> listed;
    for (const auto& c : kValid)
        listed.insert(c.File);
    for (const char* format : {"bmp", "tga", "pcx"})
        for (const auto& entry : fs::directory_iterator(kSamples / format / "valid")) {
            const std::string rel =
                std::string(format) + "/valid/" + entry.path().filename().string();
            EXPECT_TRUE(listed.count(rel)) << rel;
        }
}

// Bad samples: refused with the invalid-picture error, or (where only metadata is broken)
// loaded whole. Either way the outcome is fixed here.
TEST(RasterSamples, BadSamplesAreRefusedOrLoadWithoutHarm) {
    NEED_SAMPLES(kSamples / "bmp");
    const std::map<std::string, bool> loads = {
        {"bmp/bad/badbitcount.bmp", false},
        {"bmp/bad/badbitssize.bmp", true},
        {"bmp/bad/baddens1.bmp", true},
        {"bmp/bad/baddens2.bmp", true},
        {"bmp/bad/badfilesize.bmp", true},
        {"bmp/bad/badheadersize.bmp", false},
        {"bmp/bad/badpalettesize.bmp", true},
        {"bmp/bad/badplanes.bmp", false},
        {"bmp/bad/badrle.bmp", true},
        {"bmp/bad/badwidth.bmp", false},
        {"bmp/bad/hopper_rle8_row_overflow.bmp", true},
        {"bmp/bad/mmap_error.bmp", false},
        {"bmp/bad/pal8badindex.bmp", true},
        {"bmp/bad/reallybig.bmp", false},
        {"bmp/bad/rletopdown.bmp", true},
        {"bmp/bad/shortfile.bmp", false},
        {"tga/bad/cross_scan_line_truncated.tga", false},
        {"tga/bad/p_8.tga", false},
        {"pcx/bad/ossfuzz-4836216264589312.pcx", false},
    };
    std::set<std::string> seen;
    for (const char* format : {"bmp", "tga", "pcx"})
        for (const auto& entry : fs::directory_iterator(kSamples / format / "bad")) {
            const std::string rel =
                std::string(format) + "/bad/" + entry.path().filename().string();
            seen.insert(rel);
            auto it = loads.find(rel);
            ASSERT_NE(it, loads.end()) << rel << " has no expected outcome";
            const auto bytes = ReadWholeFileBytes(entry.path());
            if (!it->second) {
                EXPECT_THROW(DecodeAs(format, bytes), EInvalidGraphic) << rel;
                continue;
            }
            std::unique_ptr<TBitmap> bitmap;
            ASSERT_NO_THROW(bitmap = DecodeAs(format, bytes)) << rel;
            EXPECT_FALSE(bitmap->Empty()) << rel;
            // Every pixel is usable: the bitmap converts to 24 bits like any other.
            bitmap->SetPixelFormat(TPixelFormat::pf24bit);
            EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf24bit) << rel;
        }
    EXPECT_EQ(seen.size(), loads.size());
}

// Truncated and corrupted forms of every valid sample: the reader either refuses them
// with the invalid-picture error or returns a whole bitmap.
TEST(RasterSamples, DamagedCopiesOfEverySampleFailCleanly) {
    NEED_SAMPLES(kSamples / "bmp");
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const auto& c : kValid) {
        const std::string format = fs::path(c.File).extension().string().substr(1);
        const auto bytes = ReadWholeFileBytes(kSamples / c.File);
        std::vector<std::vector<std::uint8_t>> damaged;
        for (std::size_t cut :
             {std::size_t{0}, std::size_t{1}, std::size_t{13}, std::size_t{17}, std::size_t{30},
              std::size_t{60}, std::size_t{127}, bytes.size() / 3, bytes.size() / 2,
              bytes.size() - 2, bytes.size() - 1})
            if (cut < bytes.size()) damaged.emplace_back(bytes.begin(), bytes.begin() + cut);
        for (int i = 0; i < 24; ++i) {
            auto copy = bytes;
            // Mostly the headers, where a changed byte matters most.
            const std::size_t at =
                i % 3 ? next() % std::min<std::size_t>(copy.size(), 140) : next() % copy.size();
            copy[at] = static_cast<std::uint8_t>(next());
            damaged.push_back(std::move(copy));
        }
        for (const auto& d : damaged) {
            try {
                // A changed size field may ask for a huge picture: keep each try small.
                std::unique_ptr<TBitmap> bitmap =
                    DecodeAs(format, d, TDecodeLimits{65535, 1 << 22});
                ASSERT_TRUE(bitmap) << c.File;
                EXPECT_FALSE(bitmap->Image().isNull()) << c.File;
            } catch (const EInvalidGraphic&) {
            }
        }
    }
}
