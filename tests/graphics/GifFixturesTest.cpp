// SPDX-License-Identifier: GPL-2.0-or-later
// The GIF reader on pictures built here byte by byte: a first frame smaller than the screen
// (the rest of the screen white), LZW data of minimum code sizes up to 11, and a table
// filled to its last code; each frame compared over white with ImageMagick's reading.
#include <gtest/gtest.h>
#include <ostream>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "ReferenceDecoder.h"
#include "graphics/Bitmap.h"
#include "graphics/GifReader.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Le16(Bytes& b, unsigned v) {
    b.push_back(std::uint8_t(v & 0xFF));
    b.push_back(std::uint8_t(v >> 8));
}

// LZW codes of the indexes, packed low bit first. Without clear codes the table fills to
// its last code (4095) and the codes stay 12 bits long.
Bytes Lzw(const std::vector<unsigned>& pixels, int minSize, bool clearWhenFull) {
    const unsigned clear = 1u << minSize, end = clear + 1;
    std::map<std::pair<int, unsigned>, unsigned> table; // (prefix code, index) -> code
    unsigned next = clear + 2;
    int size = minSize + 1;
    Bytes out;
    std::uint32_t acc = 0;
    int held = 0;
    auto put = [&](unsigned code) {
        acc |= std::uint32_t(code) << held;
        held += size;
        while (held >= 8) {
            out.push_back(std::uint8_t(acc & 0xFF));
            acc >>= 8;
            held -= 8;
        }
    };
    put(clear);
    int w = -1;
    for (unsigned p : pixels) {
        if (w < 0) {
            w = int(p);
            continue;
        }
        auto it = table.find({w, p});
        if (it != table.end()) {
            w = int(it->second);
            continue;
        }
        put(unsigned(w));
        if (next < 4096) {
            table[{w, p}] = next++;
            if (next > (1u << size) && size < 12) ++size;
        } else if (clearWhenFull) {
            put(clear);
            table.clear();
            next = clear + 2;
            size = minSize + 1;
        }
        w = int(p);
    }
    if (w >= 0) put(unsigned(w));
    put(end);
    if (held > 0) out.push_back(std::uint8_t(acc & 0xFF));
    return out;
}

struct TGifCase {
    const char* Name;
    int ScreenWidth, ScreenHeight;
    int Left, Top, Width, Height;
    int Colours = 16;    // entries of the global colour map (a power of two)
    int MinCodeSize = 4; // LZW minimum code size
    bool ClearWhenFull = true;
    int Transparent = -1; // transparent index
    int Background = 0;   // background index (black in every map)
};
// Test names and messages show the case by its name.
void PrintTo(const TGifCase& c, std::ostream* out) {
    *out << c.Name;
}

std::vector<unsigned> FramePixels(const TGifCase& c) {
    std::vector<unsigned> pixels;
    std::uint32_t h = 12345;
    for (int i = 0; i < c.Width * c.Height; ++i) {
        h = h * 1103515245u + 12345u;
        pixels.push_back((h >> 16) % unsigned(c.Colours));
    }
    return pixels;
}

Bytes BuildGif(const TGifCase& c) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Le16(b, unsigned(c.ScreenWidth));
    Le16(b, unsigned(c.ScreenHeight));
    int bits = 1;
    while ((1 << bits) < c.Colours)
        ++bits;
    b.push_back(std::uint8_t(0x80 | (bits - 1)));
    b.push_back(std::uint8_t(c.Background));
    b.push_back(0);
    for (int i = 0; i < c.Colours; ++i) { // entry 0 black, the others distinct and not white
        b.push_back(std::uint8_t(i == 0 ? 0 : 40 + i * 37 % 200));
        b.push_back(std::uint8_t(i == 0 ? 0 : i * 13 % 250));
        b.push_back(std::uint8_t(i == 0 ? 0 : 250 - i * 7 % 250));
    }
    if (c.Transparent >= 0)
        b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, std::uint8_t(c.Transparent), 0});
    b.push_back(0x2C);
    Le16(b, unsigned(c.Left));
    Le16(b, unsigned(c.Top));
    Le16(b, unsigned(c.Width));
    Le16(b, unsigned(c.Height));
    b.push_back(0);
    b.push_back(std::uint8_t(c.MinCodeSize));
    const Bytes data = Lzw(FramePixels(c), c.MinCodeSize, c.ClearWhenFull);
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - i);
        b.push_back(std::uint8_t(n));
        b.insert(b.end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + n));
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

const TGifCase kCases[] = {
    {.Name = "frame-inside-black-background",
     .ScreenWidth = 40,
     .ScreenHeight = 30,
     .Left = 6,
     .Top = 4,
     .Width = 20,
     .Height = 15},
    {.Name = "frame-at-corner",
     .ScreenWidth = 33,
     .ScreenHeight = 20,
     .Left = 0,
     .Top = 0,
     .Width = 10,
     .Height = 20},
    {.Name = "frame-transparent-index",
     .ScreenWidth = 30,
     .ScreenHeight = 30,
     .Left = 5,
     .Top = 5,
     .Width = 12,
     .Height = 12,
     .Transparent = 3},
    // Every one of the 256 entries used by the frame: no entry is left for white.
    {.Name = "frame-all-256-colours",
     .ScreenWidth = 80,
     .ScreenHeight = 70,
     .Left = 3,
     .Top = 2,
     .Width = 64,
     .Height = 64,
     .Colours = 256,
     .MinCodeSize = 8},
    // Minimum code sizes above 8, which giflib refuses.
    {.Name = "code-size-9",
     .ScreenWidth = 64,
     .ScreenHeight = 64,
     .Left = 0,
     .Top = 0,
     .Width = 64,
     .Height = 64,
     .Colours = 256,
     .MinCodeSize = 9},
    {.Name = "code-size-11",
     .ScreenWidth = 64,
     .ScreenHeight = 64,
     .Left = 0,
     .Top = 0,
     .Width = 64,
     .Height = 64,
     .Colours = 256,
     .MinCodeSize = 11},
    {.Name = "code-size-11-table-full",
     .ScreenWidth = 64,
     .ScreenHeight = 64,
     .Left = 0,
     .Top = 0,
     .Width = 64,
     .Height = 64,
     .Colours = 256,
     .MinCodeSize = 11,
     .ClearWhenFull = false},
    // The table filled to code 4095, then kept without a clear code.
    {.Name = "table-full-no-clear",
     .ScreenWidth = 96,
     .ScreenHeight = 96,
     .Left = 0,
     .Top = 0,
     .Width = 96,
     .Height = 96,
     .Colours = 256,
     .MinCodeSize = 8,
     .ClearWhenFull = false},
};

class GifFixtures : public testing::TestWithParam<TGifCase> {};

TEST_P(GifFixtures, ReadAsImageMagickShowsThemOverWhite) {
    const TGifCase& c = GetParam();
    const Bytes bytes = BuildGif(c);
    std::unique_ptr<TGraphic> graphic;
    ASSERT_NO_THROW(graphic = ReadGifPicture(bytes.data(), bytes.size()));
    const QImage ours = reference::OverWhite(dynamic_cast<const TBitmap&>(*graphic).Image());
    ASSERT_EQ(ours.width(), c.ScreenWidth);
    ASSERT_EQ(ours.height(), c.ScreenHeight);
    // Outside the frame, the screen is white.
    for (int y = 0; y < c.ScreenHeight; ++y)
        for (int x = 0; x < c.ScreenWidth; ++x) {
            const bool inFrame =
                x >= c.Left && x < c.Left + c.Width && y >= c.Top && y < c.Top + c.Height;
            if (!inFrame) {
                ASSERT_EQ(ours.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
        }

    const fs::path path =
        fs::temp_directory_path() / ("lumivel-gif-" + std::to_string(getpid()) + ".gif");
    WriteWholeFile(path.string(), bytes);
    // LUMIVEL_GIF_SEEDS names a folder that keeps the pictures (the fuzz target's seeds).
    if (const char* seeds = std::getenv("LUMIVEL_GIF_SEEDS"))
        WriteWholeFile((fs::path(seeds) / (std::string(c.Name) + ".gif")).string(), bytes);
    // The frame itself as ImageMagick reads it (which paints the rest of the screen in the
    // background colour).
    const QRect frame(c.Left, c.Top, c.Width, c.Height);
    const std::string crop = std::to_string(c.Width) + "x" + std::to_string(c.Height) + "+" +
                             std::to_string(c.Left) + "+" + std::to_string(c.Top);
    const auto ref = reference::Kept(reference::TestKey("gif"), [&] {
        return reference::Decode(reference::kImageMagickProgram, "gif:" + path.string() + "[0]",
                                 "-coalesce -crop " + crop +
                                     " +repage -background white -alpha remove");
    });
    fs::remove(path);
    ASSERT_FALSE(ref.Empty()) << "no kept reference picture";
    std::string where;
    EXPECT_EQ(
        reference::MaxDifference(ours.copy(frame), ref, reference::TAlpha::Weighted, 0, &where), 0)
        << where;
}

INSTANTIATE_TEST_SUITE_P(Gif, GifFixtures, testing::ValuesIn(kCases), [](const auto& test) {
    std::string name = test.param.Name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

} // namespace
