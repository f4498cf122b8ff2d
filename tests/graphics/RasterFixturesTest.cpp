// SPDX-License-Identifier: GPL-2.0-or-later
// Small hand-made BMP, Targa and PCX files for the variants and faults the shared samples
// do not cover. Where ImageMagick reads the variant, the result is compared with it;
// otherwise the expected pixels are written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "FixtureBytes.h"
#include "ReferenceDecoder.h"
#include "graphics/BmpReader.h"
#include "graphics/PcxReader.h"
#include "graphics/PictureFormats.h"
#include "graphics/TgaReader.h"

using namespace reference;
using fixture::TBytes;
namespace fs = std::filesystem;

namespace {

// Compares a decoded fixture with ImageMagick's (or GraphicsMagick's) reading of the
// same bytes, kept as the test's reference picture.
void ExpectLikeImageMagick(const TBitmap& bitmap, const std::vector<std::uint8_t>& bytes,
                           const std::string& format, bool withAlpha,
                           const std::string& program = kImageMagickProgram) {
    // The kept picture is compared, and the lambda shows how it is made: the bytes go to a
    // temporary file, the external decoder reads that file upright, and the file is removed again.
    const TReference ref = Kept(TestKey("raster"), [&] {
        // ctest runs the tests of this program in parallel processes: one file each.
        const fs::path tmp =
            fs::temp_directory_path() /
            ("lumivel-fixture-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." + format);
        WriteWholeFile(tmp, bytes);
        TReference read = DecodeFirstUpright(program, tmp, format);
        fs::remove(tmp);
        return read;
    });
    ASSERT_FALSE(ref.Empty()) << "no kept reference picture";
    std::string diff;
    // The result must equal 0 rather than stay below a bound, because a size mismatch is reported
    // as -1 and has to fail too. The tolerance is 0, so one channel step of difference is an
    // error.
    EXPECT_EQ(MaxDifference(bitmap.Image(), ref, withAlpha ? TAlpha::Compared : TAlpha::Ignored, 0,
                            &diff),
              0)
        << diff;
}

// Row 0 is the top row of the decoded image, whatever the row order in the file. pixelIndex needs
// a palette image, so this helper suits the 1-bit and 8-bit results, not true colour.
std::vector<int> Indexes(const TBitmap& b, int row) {
    std::vector<int> v;
    for (int x = 0; x < b.Width(); ++x)
        v.push_back(b.Image().pixelIndex(x, row));
    return v;
}

// ---- BMP -------------------------------------------------------------------------------

// A Windows bitmap: file header, 40-byte info header, optional masks, palette, pixels.
std::vector<std::uint8_t> Bmp(int width, int height, int bits, std::uint32_t compression,
                              const std::vector<std::uint32_t>& palette,
                              const std::vector<std::uint8_t>& pixels,
                              const std::vector<std::uint32_t>& masks = {}) {
    // Pixels start right after the two headers, the masks and the palette, four bytes for each
    // mask or colour. With three colours and no masks that is 14 + 40 + 12 = 66.
    const std::uint32_t offBits =
        14 + 40 + 4 * static_cast<std::uint32_t>(masks.size() + palette.size());
    TBytes b;
    // The tests patch finished files by byte offset, so the field order here must not move: pixel
    // offset at 10, header size at 14, width at 18, height at 22, planes at 26, bit count at 28,
    // compression at 30.
    b.U8('B')
        .U8('M')
        .U32LE(offBits + static_cast<std::uint32_t>(pixels.size()))
        .U32LE(0)
        .U32LE(offBits);
    b.U32LE(40)
        .U32LE(static_cast<std::uint32_t>(width))
        .U32LE(static_cast<std::uint32_t>(height))
        .U16LE(1)
        .U16LE(bits);
    b.U32LE(compression).U32LE(static_cast<std::uint32_t>(pixels.size())).U32LE(2835).U32LE(2835);
    // The number of colours has to be written out: a 0 here would mean the full 256 entries for an
    // 8-bit picture, and the pixel data would be taken for palette.
    b.U32LE(static_cast<std::uint32_t>(palette.size())).U32LE(0);
    // Masks come before the palette, directly after the 40-byte header, where a reader of that
    // header looks for them.
    for (auto m : masks)
        b.U32LE(m);
    for (auto c : palette)
        b.U32LE(c); // 0x00RRGGBB is blue, green, red, 0 in the file
    // Pixels are appended as given, so the caller pads each uncompressed row to a multiple of four
    // bytes.
    b.Append(pixels);
    return b.Data;
}

// Index 0 is red, so a pixel that was never written shows as red and cannot be mistaken for black.
const std::vector<std::uint32_t> kThree = {0xff0000, 0x00ff00, 0x0000ff};

} // namespace

TEST(BmpFixtures, Rle8EscapesLeaveUndefinedPixelsAtIndexZero) {
    const std::vector<std::uint8_t> rle = {
        4, 1, 0, 0,       // bottom row: a run of 4, end of line
        0, 2, 1, 1,       // delta: one right, one up (the middle row is skipped)
        0, 3, 2, 1, 2, 0, // top row from x = 1: absolute run of 3, padded to a word
        0, 1};            // end of bitmap
    const auto file = Bmp(4, 3, 8, 1, kThree, rle);
    auto b = DecodeBmp(file.data(), file.size());
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf8bit);
    // The delta moves from the start of the middle row to x = 1 of the top row. The top left pixel
    // is therefore never written and stays at index 0, followed by the absolute run 2, 1, 2.
    EXPECT_EQ(Indexes(*b, 0), (std::vector<int>{0, 2, 1, 2}));
    EXPECT_EQ(Indexes(*b, 1), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Indexes(*b, 2), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(b->PaletteEntries(),
              (std::vector<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}));
    ExpectLikeImageMagick(*b, file, "bmp", false);
}

TEST(BmpFixtures, Rle8RunsPastTheRightEdgeAreClippedAsWindowsDoes) {
    // ImageMagick lets the rest of the run flow into the next row; Windows drops it.
    const auto file = Bmp(4, 2, 8, 1, kThree, {6, 1, 0, 0, 1, 2, 0, 1});
    auto b = DecodeBmp(file.data(), file.size());
    EXPECT_EQ(Indexes(*b, 1), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(Indexes(*b, 0), (std::vector<int>{2, 0, 0, 0}));
}

TEST(BmpFixtures, Rle4RunsAlternateNibblesAndOddAbsoluteRunsArePadded) {
    const std::vector<std::uint32_t> palette = {0, 0x800000, 0x008000, 0x000080, 0x808080};
    // The run 3, 0x12 alternates its two nibbles and gives 1, 2, 1. The absolute run of 3 takes
    // nibbles 3, 4, 1 from 0x34 0x10; the last nibble is filler that completes the 16-bit word and
    // must not become a pixel.
    const std::vector<std::uint8_t> rle = {3, 0x12, 0, 3, 0x34, 0x10, 0, 0, 0, 1};
    const auto file = Bmp(6, 1, 4, 2, palette, rle);
    auto b = DecodeBmp(file.data(), file.size());
    EXPECT_EQ(Indexes(*b, 0), (std::vector<int>{1, 2, 1, 3, 4, 1}));
    ExpectLikeImageMagick(*b, file, "bmp", false);
}

// An OS/2 2.x bitmap (64-byte header) of 24 bits with the given compression and data.
std::vector<std::uint8_t> Os2Bmp(int width, int height, std::uint32_t compression,
                                 const std::vector<std::uint8_t>& pixels) {
    // There is no palette at 24 bits, so the pixels follow the headers at once, at byte 78.
    const std::uint32_t offBits = 14 + 64;
    TBytes b;
    b.U8('B').U8('M').U32LE(offBits + static_cast<std::uint32_t>(pixels.size())).U32LE(0);
    b.U32LE(offBits).U32LE(64);
    b.U32LE(static_cast<std::uint32_t>(width)).U32LE(static_cast<std::uint32_t>(height));
    b.U16LE(1).U16LE(24).U32LE(compression).U32LE(static_cast<std::uint32_t>(pixels.size()));
    // The header fields written so far, starting with the header size, take 24 bytes; 40 more
    // complete the 64 that the size field announces.
    b.Fill(40, 0); // resolution, colours, and the OS/2 fields
    b.Append(pixels);
    return b.Data;
}

// OS/2 RLE24 is RLE8 with pixels of three bytes (blue, green, red): runs, absolute runs
// padded to 16 bits, the escapes; pixels no escape reaches are black.
TEST(BmpFixtures, Os2Rle24RunsHoldThreeBytePixels) {
    // The absolute run holds 3 x 3 = 9 bytes and so needs one padding byte to reach an even count.
    // On the top row the cyan run starts at x = 1, so 4 of its 9 pixels fit and 5 are dropped.
    const std::vector<std::uint8_t> rle = {2, 0,   0,   255, // bottom row: two red pixels
                                           0, 3,   0,   255, 0,   255,
                                           0, 0,   255, 255, 255, 0, // green, blue, white, padding
                                           0, 0,                     // end of line
                                           0, 2,   1,   0,           // delta: one right
                                           9, 255, 255, 0, // cyan, clipped at the right edge
                                           0, 1};          // end of bitmap
    // Compression 4 means RLE24 because the header is the 64-byte OS/2 one. The same field has
    // other meanings in a Windows header, where 3, used for Huffman data below, announces colour
    // masks.
    const auto file = Os2Bmp(5, 2, 4, rle);
    auto b = DecodeBmp(file.data(), file.size());
    const QRgb red = qRgb(255, 0, 0), cyan = qRgb(0, 255, 255), black = qRgb(0, 0, 0);
    const std::vector<QRgb> top = {black, cyan, cyan, cyan, cyan};
    const std::vector<QRgb> bottom = {red, red, qRgb(0, 255, 0), qRgb(0, 0, 255),
                                      qRgb(255, 255, 255)};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(b->Image().pixel(x, 0), top[std::size_t(x)]) << x;
        EXPECT_EQ(b->Image().pixel(x, 1), bottom[std::size_t(x)]) << x;
    }
    // A run whose colour is cut off, and OS/2 Huffman data, are refused.
    const auto cut = Os2Bmp(5, 2, 4, {2, 0, 0});
    EXPECT_THROW(DecodeBmp(cut.data(), cut.size()), EInvalidGraphic);
    const auto huffman = Os2Bmp(5, 2, 3, rle);
    EXPECT_THROW(DecodeBmp(huffman.data(), huffman.size()), EInvalidGraphic);
}

TEST(BmpFixtures, AlphaMaskKeepsAlphaUnlessEveryPixelIsTransparent) {
    // Two pixels, blue-green-red-alpha bytes, with an alpha mask (BI_ALPHABITFIELDS).
    const std::vector<std::uint32_t> masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    // Read as a little-endian word, the first pixel is 0x801e140a, from which the masks take red
    // 30, green 20, blue 10 and alpha 128.
    const auto withAlpha = Bmp(2, 1, 32, 6, {}, {10, 20, 30, 128, 40, 50, 60, 255}, masks);
    auto a = DecodeBmp(withAlpha.data(), withAlpha.size());
    ASSERT_TRUE(a->Image().hasAlphaChannel());
    EXPECT_EQ(a->Image().pixel(0, 0), qRgba(30, 20, 10, 128));

    // Same layout with alpha 0 in both pixels. Taken literally the picture would be invisible, so
    // the reader is expected to drop the alpha channel and keep the colours, while the format
    // stays 32 bits.
    const auto zeroAlpha = Bmp(2, 1, 32, 6, {}, {10, 20, 30, 0, 40, 50, 60, 0}, masks);
    auto z = DecodeBmp(zeroAlpha.data(), zeroAlpha.size());
    EXPECT_FALSE(z->Image().hasAlphaChannel());
    EXPECT_EQ(z->PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(z->Image().pixel(1, 0), qRgb(60, 50, 40));
}

TEST(BmpFixtures, SixteenBitFieldsOf555StayFifteenBitsTopDown) {
    // Top-down (negative height), masks after the 40-byte header.
    auto file =
        Bmp(1, 2, 16, 3, {}, {0x00, 0x7c, 0, 0, 0x1f, 0x00, 0, 0}, {0x7c00, 0x03e0, 0x001f});
    // The height is the field at byte 22. The value is copied in the byte order of the host, so
    // this patch, like the others in these tests, relies on a little-endian machine.
    const std::int32_t minusTwo = -2;
    std::memcpy(&file[22], &minusTwo, 4);
    auto b = DecodeBmp(file.data(), file.size());
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf15bit);
    // Red is stored first and must appear at the top; read bottom-up, the two colours would change
    // places. The 5-bit maximum 31 widens to the full 255.
    EXPECT_EQ(b->Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(b->Image().pixel(0, 1), qRgb(0, 0, 255));
}

TEST(BmpFixtures, HostileHeadersAreRefusedBeforeAnyAllocation) {
    // Each row is 6 bytes padded to 8, so 16 bytes of pixels and a file of 54 + 16 = 70 bytes.
    const auto good = Bmp(2, 2, 24, 0, {}, std::vector<std::uint8_t>(16, 0x80));
    // The unpatched file has to load first; otherwise the refusals below could come from the base
    // file and not from the changed field.
    ASSERT_NO_THROW(DecodeBmp(good.data(), good.size()));
    struct TCase {
        const char* Name;
        std::size_t Offset;
        std::uint32_t Value;
    };
    // Each case overwrites four bytes, which can span two fields. "Two planes" writes 0x00180002
    // so that the bit count behind the plane count stays 24, and "three bits per pixel" also
    // rewrites the low half of the compression field with 0.
    const TCase cases[] = {
        {"zero width", 18, 0},
        {"negative width", 18, 0xfffffffe},
        {"most negative height", 22, 0x80000000},
        {"two planes", 26, 0x00180002},
        {"three bits per pixel", 28, 3},
        {"unknown compression", 30, 9},
        {"RLE8 on 24 bits", 30, 1},
        {"pixels past the end", 10, 0x1000},
        {"pixels inside the header", 10, 20},
        {"unknown header size", 14, 200},
        {"30000 x 30000 in 70 bytes", 18, 30000},
        {"beyond the side limit", 18, 70000},
    };
    for (const auto& c : cases) {
        auto bad = good;
        std::memcpy(&bad[c.Offset], &c.Value, 4);
        // This case needs both sides changed, and it is found by its name, so the text here and in
        // the table must stay the same. The full picture would take 90000 x 30000 = 2.7 billion
        // bytes.
        if (std::string(c.Name) == "30000 x 30000 in 70 bytes") std::memcpy(&bad[22], &c.Value, 4);
        EXPECT_THROW(DecodeBmp(bad.data(), bad.size()), EInvalidGraphic) << c.Name;
    }
    // RLE data that stops without its end-of-bitmap escape, or in the middle of a run.
    for (const auto& rle :
         {std::vector<std::uint8_t>{2, 1, 0, 0}, std::vector<std::uint8_t>{0, 5, 1, 2}})
        EXPECT_THROW(
            DecodeBmp(Bmp(4, 3, 8, 1, kThree, rle).data(), Bmp(4, 3, 8, 1, kThree, rle).size()),
            EInvalidGraphic);
    // An RLE picture whose pixels could all be left undefined is held to the caller's limit.
    const auto wide = Bmp(20000, 20000, 8, 1, kThree, {0, 1});
    EXPECT_THROW(DecodeBmp(wide.data(), wide.size(), TDecodeLimits{65535, 1 << 24}),
                 EInvalidGraphic);
    // The program's budget: 16384 x 16384 pixels, any shape within it whose sides a JPEG
    // frame holds.
    EXPECT_NO_THROW(CheckPictureSize(16384, 16384, TDecodeLimits{}, "Bitmap"));
    EXPECT_NO_THROW(CheckPictureSize(65500, 4096, TDecodeLimits{}, "Bitmap"));
    EXPECT_THROW(CheckPictureSize(4096, 65501, TDecodeLimits{}, "Bitmap"), EPictureTooLarge);
    EXPECT_THROW(CheckPictureSize(16385, 16384, TDecodeLimits{}, "Bitmap"), EPictureTooLarge);
}

// ---- Targa ------------------------------------------------------------------------------

namespace {

std::vector<std::uint8_t> Tga(int type, int width, int height, int depth, int descriptor,
                              const std::vector<std::uint8_t>& pixels, int cmapFirst = 0,
                              const std::vector<std::uint8_t>& cmap = {}, int cmapBits = 0) {
    TBytes b;
    // The entry count follows from the map bytes, with the entry size rounded up to whole bytes: 9
    // bytes at 24 bits are 3 entries. Without a map cmapBits is 0, and the test avoids a division
    // by zero.
    const int entries = cmapBits ? static_cast<int>(cmap.size()) / ((cmapBits + 7) / 8) : 0;
    b.U8(0).U8(cmap.empty() ? 0 : 1).U8(type).U16LE(cmapFirst).U16LE(entries).U8(cmapBits);
    // These fields complete the 18-byte header. In the descriptor the low four bits count the
    // attribute bits per pixel, 0x10 means pixels run from the right and 0x20 means rows run from
    // the top.
    b.U16LE(0).U16LE(0).U16LE(width).U16LE(height).U8(depth).U8(descriptor);
    b.Append(cmap).Append(pixels);
    return b.Data;
}

// Appends a TGA 2.0 extension area with the given attributes type, and the footer.
std::vector<std::uint8_t> WithExtension(std::vector<std::uint8_t> file, int attributes) {
    // The extension area starts where the old file ends. The size must be taken before the vector
    // is moved from below.
    const std::uint32_t ext = static_cast<std::uint32_t>(file.size());
    TBytes b;
    b.Data = std::move(file);
    // The area is 495 bytes long and the attributes type is its last byte, hence 2 bytes of size
    // and 492 of zeros before it.
    b.U16LE(495).Fill(492, 0).U8(attributes);
    // The footer has to be the last 26 bytes of the file: the extension offset, an absent
    // developer directory, 17 signature characters and a closing zero byte.
    b.U32LE(ext).U32LE(0);
    for (const char* s = "TRUEVISION-XFILE."; *s; ++s)
        b.U8(static_cast<unsigned char>(*s));
    b.U8(0);
    return b.Data;
}

} // namespace

TEST(TgaFixtures, FifteenBitColourFromTheTopRightCorner) {
    // 2 x 2, rows from the top, pixels from the right: 5-5-5 words.
    const auto file = Tga(2, 2, 2, 15, 0x30, {0x00, 0x7c, 0xe0, 0x03, 0x1f, 0x00, 0xff, 0x7f});
    auto b = DecodeTga(file.data(), file.size());
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf15bit);
    EXPECT_EQ(b->Image().pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(b->Image().pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(b->Image().pixel(0, 1), qRgb(255, 255, 255));
    ExpectLikeImageMagick(*b, file, "tga", false);
}

TEST(TgaFixtures, SixteenBitColourWithAnAttributeBitKeepsOneBitAlpha) {
    // Descriptor 0x21 declares one attribute bit and rows from the top. The word 0xfc00 is red
    // with bit 15 set, so opaque; 0x03e0 has the bit clear, so alpha 0. One opaque pixel is enough
    // to keep the alpha channel.
    const auto file = Tga(2, 2, 1, 16, 0x21, {0x00, 0xfc, 0xe0, 0x03});
    auto b = DecodeTga(file.data(), file.size());
    ASSERT_TRUE(b->Image().hasAlphaChannel());
    EXPECT_EQ(b->Image().pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(b->Image().pixel(1, 0)), 0);
}

TEST(TgaFixtures, ColourMapStartingPastZeroKeepsItsIndexes) {
    // Map entries 4, 5, 6 in 24 bits; index 1 lies below the map and shows black.
    const std::vector<std::uint8_t> map = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    const auto file = Tga(1, 4, 1, 8, 0x20, {4, 5, 6, 1}, 4, map, 24);
    auto b = DecodeTga(file.data(), file.size());
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf8bit);
    // Indexes stay as stored and are not shifted down by the map's first entry, so the palette has
    // to hold the map colours at 4, 5 and 6.
    EXPECT_EQ(Indexes(*b, 0), (std::vector<int>{4, 5, 6, 1}));
    EXPECT_EQ(b->Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(b->Image().pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(b->Image().pixel(3, 0), qRgb(0, 0, 0));
}

TEST(TgaFixtures, SixteenBitIndexesBecomeTrueColour) {
    const std::vector<std::uint8_t> map = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    // 0x82 is a run of (0x82 & 0x7f) + 1 = 3 pixels. Index 0x101 minus the map start 0x100 selects
    // the second map entry. The run fills the row, so the last two bytes are not needed.
    const auto file = Tga(9, 3, 1, 16, 0x20, {0x82, 0x01, 0x01, 0x00, 0x01}, 0x100, map, 24);
    // An RLE run of 3 copies of index 0x101 (green); map index 0x100 is red.
    auto b = DecodeTga(file.data(), file.size());
    // Indexes above 255 do not fit an 8-bit image, so the colours are looked up while decoding and
    // the palette is given up.
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_FALSE(b->Image().hasAlphaChannel());
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(b->Image().pixel(x, 0), qRgb(0, 255, 0));
}

TEST(TgaFixtures, ExtensionAreaDecidesAboutAlpha) {
    // Blue 64, green 0, red 128, alpha 128: premultiplied, this is red 255, blue 128.
    const auto pixel = Tga(2, 1, 1, 32, 0x28, {64, 0, 128, 128});
    // Attributes type 4 marks premultiplied colour, which is divided by alpha again: 128 x 255 /
    // 128 = 255 for red and 64 x 255 / 128 = 127.5, rounded to 128, for blue.
    auto premultiplied = WithExtension(pixel, 4);
    auto p = DecodeTga(premultiplied.data(), premultiplied.size());
    EXPECT_EQ(p->Image().pixel(0, 0), qRgba(255, 0, 128, 128));

    // Type 0 says there is no alpha, and it outweighs the 8 attribute bits in the descriptor. The
    // colours must then come through unscaled.
    auto noAlpha = WithExtension(pixel, 0);
    auto n = DecodeTga(noAlpha.data(), noAlpha.size());
    EXPECT_FALSE(n->Image().hasAlphaChannel());
    EXPECT_EQ(n->Image().pixel(0, 0), qRgb(128, 0, 64));

    // Attribute bits but alpha 0 everywhere: taken as opaque.
    const auto zero = Tga(2, 1, 1, 32, 0x28, {64, 0, 128, 0});
    EXPECT_FALSE(DecodeTga(zero.data(), zero.size())->Image().hasAlphaChannel());
}

TEST(TgaFixtures, RunsCrossRowsAndAreClippedAtTheLastPixel) {
    // 3 x 2 grey, from the top: a run of 4 (crossing into row 2), then a raw packet of 3
    // of which only 2 pixels fit.
    const auto file = Tga(11, 3, 2, 8, 0x20, {0x83, 10, 0x02, 20, 30, 40});
    auto b = DecodeTga(file.data(), file.size());
    EXPECT_EQ(Indexes(*b, 0), (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(Indexes(*b, 1), (std::vector<int>{10, 20, 30}));
}

TEST(TgaFixtures, HostileFilesAreRefused) {
    // The first file claims over four billion pixels, while an RLE packet yields at most 128. The
    // second needs 100 x 100 x 3 = 30000 bytes and has 299. A failure prints the position in this
    // list, counted from 0.
    const std::vector<std::vector<std::uint8_t>> bad = {
        Tga(10, 65535, 65535, 32, 0, {0xff, 1, 2, 3, 4}), // RLE far too short for its size
        Tga(2, 100, 100, 24, 0, std::vector<std::uint8_t>(299, 1)), // raw pixels truncated
        Tga(32, 2, 2, 8, 0, {1, 2, 3, 4}),                          // Huffman/delta compression
        Tga(1, 2, 1, 24, 0, {1, 2}, 0, {0, 0, 0}, 24),              // 24-bit indexes
        Tga(3, 0, 5, 8, 0, {}),                                     // no width
        Tga(2, 1, 1, 12, 0, {1, 2}),                                // 12-bit colour
        std::vector<std::uint8_t>(17, 0),                           // short header
    };
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_THROW(DecodeTga(bad[i].data(), bad[i].size()), EInvalidGraphic) << i;
    // A colour map running past the end of the file.
    auto cut = Tga(1, 1, 1, 8, 0, {0}, 0, std::vector<std::uint8_t>(30, 0), 24);
    // The header takes 18 bytes and the map should take 30, so cutting at 25 leaves 7 bytes of map
    // and no pixel.
    cut.resize(25);
    EXPECT_THROW(DecodeTga(cut.data(), cut.size()), EInvalidGraphic);
}

// ---- PCX --------------------------------------------------------------------------------

namespace {

// Describes the header of a generated PCX file. The defaults give a one-pixel, 1-bit, run-length
// encoded picture, so a test sets just the fields it is about.
struct TPcxSpec {
    int Version = 5;
    int Encoding = 1;
    int Bits = 1;
    int Planes = 1;
    int XMin = 0, YMin = 0;
    int Width = 1, Height = 1;
    int BytesPerLine = 0;                    // 0: the smallest even count
    std::vector<std::uint8_t> HeaderPalette; // up to 48 bytes
    bool CrossRows = false;                  // runs go on into the next row
};

// Encodes scan lines (each Planes × BytesPerLine bytes) the way PCX writers do.
std::vector<std::uint8_t> Pcx(TPcxSpec s, const std::vector<std::vector<std::uint8_t>>& lines,
                              const std::vector<std::uint8_t>& vgaPalette = {}) {
    // The bytes for one plane's row are rounded up to an even number: 10 pixels of 1 bit need 2,
    // and 3 pixels of 8 bits need 3, stored as 4. The spec is a copy, so the caller's field stays
    // 0.
    if (s.BytesPerLine == 0) s.BytesPerLine = ((s.Width * s.Bits + 7) / 8 + 1) & ~1;
    TBytes b;
    b.U8(0x0a).U8(s.Version).U8(s.Encoding).U8(s.Bits);
    // The header stores the last column and row, not the size: XMin 5 with width 3 gives 7. These
    // fields start at byte 4, which the patching test relies on.
    b.U16LE(s.XMin)
        .U16LE(s.YMin)
        .U16LE(s.XMin + s.Width - 1)
        .U16LE(s.YMin + s.Height - 1)
        .U16LE(72)
        .U16LE(72);
    std::vector<std::uint8_t> pal = s.HeaderPalette;
    // The palette field is always 48 bytes; the fields and filler after it bring the header to 128
    // bytes, where the image data begins.
    pal.resize(48, 0);
    b.Append(pal).U8(0).U8(s.Planes).U16LE(s.BytesPerLine).U16LE(1).U16LE(0).U16LE(0).Fill(54, 0);
    std::vector<std::uint8_t> stream;
    auto flush = [&](std::vector<std::uint8_t>& data) {
        if (!s.Encoding) {
            b.Append(data);
            data.clear();
            return;
        }
        // A count byte has its top two bits set and the count in the other six, so a run ends at
        // 63. A single byte of 0xc0 or more would look like a count and is written as a run of
        // one: 0xc5 becomes 0xc1 0xc5.
        for (std::size_t i = 0; i < data.size();) {
            std::size_t n = 1;
            while (i + n < data.size() && data[i + n] == data[i] && n < 63)
                ++n;
            if (n > 1 || data[i] >= 0xc0)
                b.U8(0xc0 | static_cast<unsigned>(n)).U8(data[i]);
            else
                b.U8(data[i]);
            i += n;
        }
        data.clear();
    };
    for (const auto& line : lines) {
        EXPECT_EQ(line.size(), static_cast<std::size_t>(s.BytesPerLine * s.Planes));
        stream.insert(stream.end(), line.begin(), line.end());
        // Flushing after each row keeps runs from crossing into the next one. With CrossRows the
        // rows pile up in the stream and are encoded together by the last flush, which otherwise
        // finds nothing left.
        if (!s.CrossRows) flush(stream);
    }
    flush(stream);
    // An 8-bit palette sits behind the image data, introduced by the marker byte 0x0c, so it must
    // be the last thing in the file.
    if (!vgaPalette.empty()) b.U8(0x0c).Append(vgaPalette);
    return b.Data;
}

// The tones are 200 and 80 instead of the usual 0xaa and 0x55, so a reader that fell back on the
// standard EGA colours would fail the comparison.
const std::vector<std::uint8_t> kEgaLike = {0,  0,  0,   200, 0,  0,   0,  200, 0,   200, 200, 0,
                                            0,  0,  200, 200, 0,  200, 0,  200, 200, 90,  90,  90,
                                            40, 40, 40,  255, 80, 80,  80, 255, 80,  255, 255, 80,
                                            80, 80, 255, 255, 80, 255, 80, 255, 255, 250, 250, 250};

} // namespace

TEST(PcxFixtures, PlanarSixteenColoursWithRunsAcrossRows) {
    TPcxSpec s;
    s.Planes = 4;
    s.Width = 10;
    s.Height = 3;
    s.HeaderPalette = kEgaLike;
    s.CrossRows = true;
    // Plane k holds bit k of each index; two bytes per plane per row.
    std::vector<std::vector<std::uint8_t>> lines;
    for (int y = 0; y < 3; ++y) {
        std::vector<std::uint8_t> line(8, 0);
        for (int x = 0; x < 10; ++x) {
            // The index runs along the row and moves on by 5 per row. Pixel 9 of row 0 has index
            // 9, binary 1001, so it sets bit 0x40 in the second byte of planes 0 and 3.
            const int index = (x + 5 * y) % 16;
            for (int k = 0; k < 4; ++k)
                if (index >> k & 1)
                    line[k * 2 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        lines.push_back(line);
    }
    const auto file = Pcx(s, lines);
    auto b = DecodePcx(file.data(), file.size());
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(b->PaletteEntries().size(), 16u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(b->Image().pixelIndex(x, y), (x + 5 * y) % 16);
    ExpectLikeImageMagick(*b, file, "pcx", false);
}

TEST(PcxFixtures, TwoAndThreePlanesUseTheFirstHeaderColours) {
    for (int planes : {2, 3}) {
        TPcxSpec s;
        s.Planes = planes;
        s.Width = 8;
        s.HeaderPalette = kEgaLike;
        // A row of 8 one-bit pixels fits one byte but is stored as two, so plane k starts at byte
        // 2 * k and its second byte is padding.
        std::vector<std::uint8_t> line(2 * planes, 0);
        for (int x = 0; x < 8; ++x)
            for (int k = 0; k < planes; ++k)
                if ((x % (1 << planes)) >> k & 1)
                    line[2 * k] |= static_cast<std::uint8_t>(0x80 >> x);
        const auto file = Pcx(s, {line});
        auto b = DecodePcx(file.data(), file.size());
        EXPECT_EQ(static_cast<int>(b->PaletteEntries().size()), 1 << planes);
        // Pixel 3 has index 3 with 4 colours as well as with 8, so both rounds expect the fourth
        // header colour.
        EXPECT_EQ(b->Image().pixel(3, 0), qRgb(200, 200, 0)) << planes;
        ExpectLikeImageMagick(*b, file, "pcx", false);
    }
}

TEST(PcxFixtures, OneBitIsBlackAndWhiteWhateverTheHeaderPalette) {
    TPcxSpec s;
    s.Width = 9;
    s.HeaderPalette = kEgaLike; // entries 0 and 1 are black and red here
    // 0xa5 is 10100101, so the first two pixels are 1 and 0; the ninth pixel is the top bit of
    // 0x80.
    const auto file = Pcx(s, {{0xa5, 0x80}});
    auto b = DecodePcx(file.data(), file.size());
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(b->PaletteEntries(), (std::vector<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_EQ(b->Image().pixelIndex(0, 0), 1);
    EXPECT_EQ(b->Image().pixelIndex(1, 0), 0);
    // ImageMagick shows one-bit PCX inverted; GraphicsMagick reads it as written.
    ExpectLikeImageMagick(*b, file, "pcx", false, kGraphicsMagickProgram);
}

TEST(PcxFixtures, VersionWithoutPaletteGetsTheStandardEgaColours) {
    TPcxSpec s;
    s.Version = 3;
    s.Bits = 4;
    s.Width = 2;
    // Two 4-bit pixels share the byte 0x1e, high nibble first: indexes 1 and 14. The header
    // palette is left at zeros, so the colours expected below cannot come from it.
    const auto file = Pcx(s, {{0x1e, 0}});
    auto b = DecodePcx(file.data(), file.size());
    EXPECT_EQ(b->Image().pixel(0, 0), qRgb(0, 0, 0xaa));
    EXPECT_EQ(b->Image().pixel(1, 0), qRgb(0xff, 0xff, 0x55));
}

TEST(PcxFixtures, RawEightBitsInAWindowWithTheVgaPalette) {
    TPcxSpec s;
    s.Encoding = 0;
    s.Bits = 8;
    s.XMin = 5;
    s.YMin = 7;
    s.Width = 3;
    s.Height = 2;
    std::vector<std::uint8_t> vga(768);
    for (int i = 0; i < 256; ++i) {
        vga[3 * i] = static_cast<std::uint8_t>(i);
        vga[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        vga[3 * i + 2] = 7;
    }
    // Each row is 3 pixels and a padding byte. Without encoding, 0xc5 is an ordinary index; taken
    // as a run count, it would swallow the bytes after it.
    const auto file = Pcx(s, {{1, 2, 0xc5, 0}, {200, 0, 255, 0}}, vga);
    auto b = DecodePcx(file.data(), file.size());
    EXPECT_EQ(b->Width(), 3);
    EXPECT_EQ(b->Height(), 2);
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(Indexes(*b, 0), (std::vector<int>{1, 2, 0xc5}));
    // Index 255 maps to 255, 255 - 255 = 0 and 7, which ties the palette entry to its position.
    EXPECT_EQ(b->Image().pixel(2, 1), qRgb(255, 0, 7));
    ExpectLikeImageMagick(*b, file, "pcx", false);
}

TEST(PcxFixtures, ThreePlanesWithOddRowsAndFourPlanesWithAlpha) {
    TPcxSpec s;
    s.Bits = 8;
    s.Planes = 3;
    s.Width = 2;
    s.BytesPerLine = 3; // odd, one byte of padding per plane
    // Each plane's row is two samples and one padding byte: red 10, 20, then green 30, 40, then
    // blue 50, 60. A stride rounded up to an even number would shift green and blue.
    const auto rgb = Pcx(s, {{10, 20, 0, 30, 40, 0, 50, 60, 0}});
    auto b = DecodePcx(rgb.data(), rgb.size());
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(b->Image().pixel(1, 0), qRgb(20, 40, 60));
    ExpectLikeImageMagick(*b, rgb, "pcx", false);

    s.Planes = 4;
    // The spec is reused, so the odd stride must be replaced before the four-plane file is built.
    // The fourth plane holds the alpha values 255 and 0.
    s.BytesPerLine = 2;
    const auto rgba = Pcx(s, {{10, 20, 30, 40, 50, 60, 255, 0}});
    auto a = DecodePcx(rgba.data(), rgba.size());
    ASSERT_TRUE(a->Image().hasAlphaChannel());
    EXPECT_EQ(a->Image().pixel(0, 0), qRgba(10, 30, 50, 255));
    EXPECT_EQ(qAlpha(a->Image().pixel(1, 0)), 0);
}

TEST(PcxFixtures, HostileFilesAreRefused) {
    TPcxSpec s;
    s.Bits = 8;
    s.Width = 4;
    const auto good = Pcx(s, {{1, 2, 3, 4}});
    ASSERT_NO_THROW(DecodePcx(good.data(), good.size()));
    struct TCase {
        const char* Name;
        std::size_t Offset;
        std::uint16_t Value;
    };
    // Two bytes are overwritten in each case, so a value also carries the neighbouring field:
    // 0x0802 is encoding 2 with the 8 bits kept, 0x090a is version 9 behind the unchanged first
    // byte, and 0x0200 sets 2 planes.
    const TCase cases[] = {
        {"rows shorter than the width", 66, 2},
        {"window ends before it starts", 8, 0xffff - 0xfff0},
        {"65535 rows from a few bytes", 10, 0xfffe},
        {"8 bits in 2 planes", 64, 0x0200},
        {"unknown encoding", 2, 0x0802},
        {"unknown version", 0, 0x090a},
    };
    for (const auto& c : cases) {
        auto bad = good;
        std::memcpy(&bad[c.Offset], &c.Value, 2);
        // An inverted window needs both edges, so this case, found by its name, sets the left edge
        // to 10 and the right edge to 3, replacing the value from the table.
        if (std::string(c.Name) == "window ends before it starts") {
            const std::uint16_t start = 10;
            std::memcpy(&bad[4], &start, 2);
            const std::uint16_t end = 3;
            std::memcpy(&bad[8], &end, 2);
        }
        EXPECT_THROW(DecodePcx(bad.data(), bad.size()), EInvalidGraphic) << c.Name;
    }
    auto truncated = good;
    // The four pixels are stored as one byte each, so dropping the last byte leaves the row one
    // pixel short.
    truncated.resize(good.size() - 1);
    EXPECT_THROW(DecodePcx(truncated.data(), truncated.size()), EInvalidGraphic);
}

// ---- Registration -----------------------------------------------------------------------

TEST(PictureFormatTable, EveryExtensionNamesOneFormatAndTheJpegOnesAreKnown) {
    std::vector<std::string> seen;
    for (const TStandardPictureFormat& format : StandardPictureFormats()) {
        ASSERT_FALSE(format.Extensions.empty());
        EXPECT_TRUE(format.Extensions.front().Listed) << format.Description;
        for (const TFormatExtension& name : format.Extensions) {
            EXPECT_EQ(NormalisedExtension(name.Name), name.Name);
            // The check has to come before the push_back, or each name would find itself. The list
            // spans all the formats, so an extension shared by two of them fails as well.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), name.Name), 0) << name.Name;
            seen.push_back(name.Name);
            // The address is compared, not the content: the lookup must return the entry of this
            // same table, which is why the loop takes each format by reference.
            EXPECT_EQ(FindStandardPictureFormat(std::string(".") + name.Name), &format);
        }
    }
    struct TCase {
        const char* Name;
        bool Jpeg;
    };
    // The extension after the last dot of the file name decides, in any case. A bare "jpg" has no
    // extension, "d.jpg/e" has its dot in a folder name, and "x.jpg.txt" ends in something else.
    const TCase cases[] = {{"a.jpg", true},    {"b/c.JPEG", true},  {"IMG.Jpe", true},
                           {"x.png", false},   {"x.tif", false},    {"jpg", false},
                           {"d.jpg/e", false}, {"x.jpg.txt", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(IsJpegFileName(c.Name), c.Jpeg) << c.Name;
    for (const char* name : {"scan.tif", "SCAN.TIFF", "b/c.Tif"})
        EXPECT_TRUE(IsPagedFileName(name)) << name;
    for (const char* name : {"x.jpg", "x.png", "tif", "x.tif.txt"})
        EXPECT_FALSE(IsPagedFileName(name)) << name;
}

TEST(RasterReaders, AreRegisteredByExtensionWithoutRegardToCase) {
    // The formats have to be registered before the lookups below, which are made with and without
    // the dot and in mixed case.
    RegisterStandardPictureFormats();
    ASSERT_NE(FindPictureFormat(".BMP"), nullptr);
    EXPECT_EQ(FindPictureFormat("bmp")->Description, "Bitmaps");
    EXPECT_EQ(FindPictureFormat("Tga")->Description, "Truevision Targa");
    EXPECT_EQ(FindPictureFormat("pcx")->Description, "Paintbrush");
    // The RLE data is a lone end-of-bitmap escape, which is valid: the pixels stay at index 0 and
    // the size comes from the header.
    const auto file = Bmp(4, 3, 8, 1, kThree, {0, 1});
    const fs::path tmp = fs::temp_directory_path() / "lumivel-registry.BmP";
    WriteWholeFile(tmp, file);
    std::unique_ptr<TGraphic> g = ReadPictureFile(tmp.string());
    // The file is gone before the picture is examined, so the picture must not depend on it any
    // longer.
    fs::remove(tmp);
    ASSERT_TRUE(g->IsBitmap());
    EXPECT_EQ(g->Width(), 4);
    const fs::path junk = fs::temp_directory_path() / "lumivel-registry-junk.tga";
    // Three bytes are less than the 18-byte Targa header, so a known extension alone must not make
    // the file load.
    WriteWholeFile(junk, {1, 2, 3});
    EXPECT_THROW(ReadPictureFile(junk.string()), EInvalidGraphic);
    fs::remove(junk);
}
