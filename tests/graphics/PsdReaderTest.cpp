// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "LayeredSupport.h"
#include "Samples.h"
#include "graphics/Bitmap.h"
#include "graphics/PsdReader.h"

using namespace layeredtest;

namespace {

// PackBits, as Photoshop writes it: runs of three or more equal bytes repeated, the rest literal.
std::vector<std::uint8_t> PackBits(const std::vector<std::uint8_t>& row) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < row.size()) {
        // A run stops at 128 bytes, the longest that one header byte can express; a longer stretch
        // of equal bytes continues as a new run on the next pass.
        std::size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            // The header of a run is 1 - run as a signed byte: four equal bytes give -3, stored as
            // 0xFD, and the longest run gives -127, stored as 0x81. The value 0x80, which PackBits
            // reserves as a no-op, therefore never appears.
            out.push_back(static_cast<std::uint8_t>(1 - static_cast<int>(run)));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        std::size_t start = i, n = 0;
        while (i < row.size() && n < 128) {
            // A literal ends just before three equal bytes, so that the outer loop can code them
            // as a run. This cannot happen on the first pass, because a run of three at i was
            // already taken above; n is thus at least 1 and the header n - 1 cannot wrap below
            // zero.
            if (i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            ++i;
            ++n;
        }
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), row.begin() + start, row.begin() + i);
    }
    return out;
}

// The defaults describe a 4 x 3 picture with 8-bit RGB channels in PackBits rows. BuildPsd takes
// the channel count from Planes and writes the other fields as given without checking that they
// agree, which lets a test describe a file that contradicts itself. For packed data each plane
// must be a whole number of rows long, since BuildPsd cuts it at multiples of RowBytes.
struct TPsdRecipe {
    int Version = 1;
    int Width = 4;
    int Height = 3;
    int Depth = 8;
    int Mode = 3;
    int Compression = 1;
    int LayerCount = 0; // negative: the first extra channel is the merged transparency
    std::vector<std::uint8_t> ColourData;
    std::vector<std::vector<std::uint8_t>> Planes; // raw rows of each channel, one after another
};

// Rows of 1-bit pixels are padded to a whole byte, so 10 pixels take (10 + 7) / 8 = 2 bytes; at 32
// bits, 6 pixels take 24.
std::size_t RowBytes(const TPsdRecipe& s) {
    return s.Depth == 1 ? (s.Width + 7) / 8 : s.Width * s.Depth / 8;
}

// Writes the sections in file order: a header of 26 bytes, the colour data, the image resources
// and the layer section, each of these three behind its length, then the compression field and the
// pixels. CompressionOffset walks the same order, so a change of layout here has to be made there
// too.
std::vector<std::uint8_t> BuildPsd(const TPsdRecipe& s) {
    TBytes b;
    b.Text("8BPS").U16BE(s.Version).Fill(6, 0).U16BE(static_cast<unsigned>(s.Planes.size()));
    b.U32BE(s.Height).U32BE(s.Width).U16BE(s.Depth).U16BE(s.Mode);
    b.U32BE(static_cast<std::uint32_t>(s.ColourData.size())).Append(s.ColourData);
    b.U32BE(0); // image resources
    if (s.LayerCount == 0) {
        // Version 2 holds the length of the layer section in 64 bits; this is its upper half, and
        // the zero after it the lower.
        if (s.Version == 2) b.U32BE(0);
        b.U32BE(0); // no layers
    } else {
        // A layer section of just its count.
        if (s.Version == 2)
            b.U32BE(0).U32BE(10).U32BE(0).U32BE(2);
        else
            b.U32BE(6).U32BE(2);
        // A count of -1 is stored as 0xFFFF. The lengths written before it must cover these two
        // bytes: the outer one is 4 + 2 = 6 in version 1 and 8 + 2 = 10 in version 2, where the
        // inner length is itself 8 bytes wide.
        b.U16BE(static_cast<std::uint16_t>(s.LayerCount));
    }
    b.U16BE(s.Compression);
    std::size_t rowBytes = RowBytes(s);
    // Every coding but 1 gets the planes unpacked. Compression 2 thus yields a file that claims
    // zip data without holding any, which is enough for the test that expects a refusal.
    if (s.Compression != 1) {
        for (const auto& plane : s.Planes)
            b.Append(plane);
        return b.Data;
    }
    // All rows are packed before anything is written, because the table of their packed lengths
    // stands ahead of the first row. It runs channel by channel: three channels of three rows make
    // nine entries.
    std::vector<std::vector<std::uint8_t>> rows;
    for (const auto& plane : s.Planes)
        for (std::size_t y = 0; y * rowBytes < plane.size(); ++y)
            rows.push_back(
                PackBits({plane.begin() + y * rowBytes, plane.begin() + (y + 1) * rowBytes}));
    // A table entry takes 4 bytes in version 2 and 2 in version 1. The refusal tests compute
    // offsets from the 2-byte form.
    for (const auto& r : rows)
        s.Version == 2 ? b.U32BE(static_cast<std::uint32_t>(r.size()))
                       : b.U16BE(static_cast<unsigned>(r.size()));
    for (const auto& r : rows)
        b.Append(r);
    return b.Data;
}

// A 4 x 3 RGB picture whose pixel (x, y) is (40x, 60y, 200).
TPsdRecipe RgbSpec() {
    TPsdRecipe s;
    s.Planes.resize(3);
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x) {
            // The three channels pack differently. A red row 0, 40, 80, 120 becomes a literal of 5
            // bytes, while green and blue rows hold four equal values and shrink to a run of 2
            // bytes, so both kinds of PackBits code are read in one picture.
            s.Planes[0].push_back(static_cast<std::uint8_t>(40 * x));
            s.Planes[1].push_back(static_cast<std::uint8_t>(60 * y));
            s.Planes[2].push_back(200);
        }
    return s;
}

// Where the image data's compression field lies.
std::size_t CompressionOffset(const std::vector<std::uint8_t>& d) {
    auto u32 = [&](std::size_t p) {
        return std::uint32_t(d[p]) << 24 | d[p + 1] << 16 | d[p + 2] << 8 | d[p + 3];
    };
    // Starts behind the fixed header and skips three sections by their stored lengths. For the
    // file BuildPsd makes of RgbSpec all three are empty, which gives 26 + 4 + 4 + 4 = 38. The
    // lengths are not checked against the size of the data, so call this only on a file whose
    // lengths are still intact.
    std::size_t p = 26;
    p += 4 + u32(p);
    p += 4 + u32(p);
    if (d[5] == 2)
        p += 8 + (std::uint64_t(u32(p)) << 32 | u32(p + 4));
    else
        p += 4 + u32(p);
    return p;
}

} // namespace

TEST(PsdReader, SamplesLoadWithTheirSizeAndTheColoursImageMagickReads) {
    auto samples = Samples("psd");
    if (samples.empty()) SAMPLES_MISSING("psd");
    int valid = 0;
    for (const auto& s : samples) {
        if (!s.Valid) continue;
        ++valid;
        SCOPED_TRACE(s.Name);
        QImage ours;
        ASSERT_NO_THROW(ours = Decode(ReadPsdPicture, ReadWholeFileBytes(s.Path)));
        EXPECT_EQ(ours.width(), s.Width);
        EXPECT_EQ(ours.height(), s.Height);
        const auto reference = ImageMagickReference("samples/" + s.Name, s.Path, "psd");
        ASSERT_FALSE(reference.Empty()) << "no kept reference picture";
        TDifference d = Compare(ours, reference);
        // ImageMagick converts Lab with a D65 white and no adaptation, which moves colours
        // outside the RGB gamut; everything else agrees to rounding.
        bool lab = s.Name.find("_lab") != std::string::npos;
        // A negative maximum has to fail by itself, as the upper bound below would let it pass.
        EXPECT_GE(d.Max, 0);
        EXPECT_LE(d.Max, lab ? 24 : 2);
        EXPECT_LE(d.Mean, lab ? 6 : 1);
    }
    // Invalid samples are skipped above, so without this count a set holding hardly any valid
    // files would pass unnoticed.
    EXPECT_GT(valid, 20);
}

TEST(PsdReader, DamagedSamplesFailAsInvalidOrLoadWithinTheirSize) {
    auto samples = Samples("psd");
    if (samples.empty()) SAMPLES_MISSING("psd");
    for (const auto& s : samples) {
        if (s.Valid) continue;
        SCOPED_TRACE(s.Name);
        auto bytes = ReadWholeFileBytes(s.Path);
        // Both outcomes are accepted, a picture or EInvalidGraphic; any other exception fails the
        // test.
        try {
            auto g = ReadPsdPicture(bytes.data(), bytes.size());
            EXPECT_GT(g->Width(), 0);
            // Bounds the picture by the file that made it: 1000 bytes may give at most 64000
            // pixels. The product is taken in 64 bits so that large sides cannot overflow an int.
            EXPECT_LE(std::int64_t(g->Width()) * g->Height(), std::int64_t(bytes.size()) * 64);
        } catch (const EInvalidGraphic&) {
        }
    }
}

// Files written by ImageMagick in the modes, depths and codings the samples lack.
TEST(PsdReader, ReadsWhatImageMagickWritesInEveryModeAndCoding) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        int Version, Mode, Depth, Compression;
    } cases[] = {
        {"bitmap-raw",
         {"-size", "13x7", "pattern:checkerboard", "-type", "Bilevel", "-depth", "1", "-compress",
          "None"},
         1,
         0,
         1,
         0},
        {"bitmap-rle",
         {"-size", "21x9", "pattern:gray50", "-type", "Bilevel", "-depth", "1", "-compress", "RLE"},
         1,
         0,
         1,
         1},
        {"grey8-rle",
         {"-size", "300x5", "gradient:white-black", "-colorspace", "Gray", "-depth", "8",
          "-compress", "RLE"},
         1,
         1,
         8,
         1},
        {"grey16-raw",
         {"-size", "13x7", "gradient:white-black", "-colorspace", "Gray", "-depth", "16",
          "-compress", "None"},
         1,
         1,
         16,
         0},
        {"rgb16-rle",
         {"-seed", "7", "-size", "17x11", "plasma:fractal", "-depth", "16", "-compress", "RLE"},
         1,
         3,
         16,
         1},
        {"cmyk8-raw",
         {"-seed", "7", "-size", "17x11", "plasma:fractal", "-colorspace", "CMYK", "-depth", "8",
          "-compress", "None"},
         1,
         4,
         8,
         0},
        {"large-document",
         {"-seed", "3", "-size", "9x6", "plasma:fractal", "-depth", "8", "-compress", "RLE"},
         2,
         3,
         8,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // ImageMagick wrote the file once; it is kept with its reading.
        const std::string key = std::string("psd/") + c.Name;
        // The lambda makes the file with ImageMagick, where the psb: or psd: prefix of the output
        // path selects the format. A failed conversion returns an empty string, which the size
        // assertion below turns into a clear message before any byte is indexed.
        const std::string file = reference::KeptFile(key + ".psd", [&] {
            auto made = WriteTemp(std::string(c.Name) + ".psd", {});
            std::vector<std::string> args = c.Args;
            args.push_back((c.Version == 2 ? "psb:" : "psd:") + made.string());
            return RunConvert(args) ? ReadWholeFile(made) : std::string();
        });
        const std::vector<std::uint8_t> bytes(file.begin(), file.end());
        ASSERT_GT(bytes.size(), 40u) << "no kept fixture";
        const auto path = WriteTemp(std::string(c.Name) + ".psd", bytes);
        // The file is of the kind the case is about.
        EXPECT_EQ(bytes[5], c.Version);
        // Header fields are big-endian 16-bit values, so the odd offsets 23 and 25 are the low
        // bytes of depth and mode; the same goes for the + 1 on the compression field.
        EXPECT_EQ(bytes[23], c.Depth);
        EXPECT_EQ(bytes[25], c.Mode);
        EXPECT_EQ(bytes[CompressionOffset(bytes) + 1], c.Compression);
        QImage ours = Decode(ReadPsdPicture, bytes);
        TDifference d =
            Compare(ours, ImageMagickReference(key, path, c.Version == 2 ? "psb" : "psd"));
        EXPECT_GE(d.Max, 0);
        EXPECT_LE(d.Max, 1);
    }
}

TEST(PsdReader, IndexedPicturesKeepTheirPaletteAndBitmapsTheirBits) {
    TPsdRecipe s;
    s.Mode = 2;
    s.Width = 5;
    s.Height = 2;
    s.ColourData.resize(768);
    for (int i = 0; i < 256; ++i) {
        // The palette is stored by component: 256 reds, then 256 greens, then 256 blues. Entry 200
        // is therefore (200, 55, 120), the blue being 1400 reduced modulo 256. Three different
        // formulas make swapped components show up.
        s.ColourData[i] = static_cast<std::uint8_t>(i);
        s.ColourData[256 + i] = static_cast<std::uint8_t>(255 - i);
        s.ColourData[512 + i] = static_cast<std::uint8_t>(i * 7);
    }
    s.Planes = {{0, 1, 2, 3, 200, 9, 9, 9, 9, 9}};
    auto bytes = BuildPsd(s);
    // Read directly and not through Decode, because the test needs the TBitmap itself to see its
    // pixel format.
    auto g = ReadPsdPicture(bytes.data(), bytes.size());
    auto* bitmap = dynamic_cast<TBitmap*>(g.get());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(bitmap->Image().pixel(4, 0), qRgb(200, 55, 200 * 7 % 256));
    EXPECT_EQ(bitmap->Image().pixel(1, 1), qRgb(9, 246, 63));

    TPsdRecipe m;
    m.Mode = 0;
    m.Depth = 1;
    m.Width = 10;
    m.Height = 1;
    m.Compression = 0;
    // Ten pixels fill one byte and two bits of the next, highest bit first. Pixel 0 is the top bit
    // of the first byte and pixel 9 the second highest of the second byte; the last six bits are
    // padding.
    m.Planes = {{0b10000000, 0b01000000}};
    bytes = BuildPsd(m);
    // Assigning g gives up the first picture, so the old bitmap pointer must not be used again
    // until it is fetched anew below.
    g = ReadPsdPicture(bytes.data(), bytes.size());
    bitmap = dynamic_cast<TBitmap*>(g.get());
    EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(bitmap->Image().pixel(0, 0), qRgb(0, 0, 0)); // a set bit is ink
    EXPECT_EQ(bitmap->Image().pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(bitmap->Image().pixel(9, 0), qRgb(0, 0, 0));
}

TEST(PsdReader, FloatSamplesAreClampedToTheDisplayRange) {
    TPsdRecipe s;
    s.Mode = 1;
    s.Depth = 32;
    s.Width = 6;
    s.Height = 1;
    s.Compression = 0;
    float values[] = {0.0f, 0.5f, 1.0f, 2.0f, -1.0f, std::nanf("")};
    std::vector<std::uint8_t> plane;
    for (float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        // The file holds floats big-endian, so the bits are taken out from the highest byte down,
        // whatever the byte order of the machine.
        for (int shift = 24; shift >= 0; shift -= 8)
            plane.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    s.Planes = {plane};
    auto bytes = BuildPsd(s);
    QImage image = Decode(ReadPsdPicture, bytes);
    // One half becomes 127.5 and rounds up to 128. The value 2 is cut to white, and both -1 and
    // the NaN end as black.
    int expected[] = {0, 128, 255, 255, 0, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(qRed(image.pixel(x, 0)), expected[x]) << x;
}

TEST(PsdReader, ExtraChannelsAreIgnoredInRawAndPackedData) {
    for (int compression : {0, 1}) {
        TPsdRecipe s = RgbSpec();
        s.Compression = compression;
        // LayerCount stays 0, so nothing marks this fourth channel as the merged transparency and
        // its zeros must not affect the colours.
        s.Planes.push_back(std::vector<std::uint8_t>(12, 0)); // a fully transparent alpha
        auto bytes = BuildPsd(s);
        QImage image = Decode(ReadPsdPicture, bytes);
        EXPECT_EQ(image.pixel(3, 2), qRgb(120, 120, 200)) << compression;
        EXPECT_EQ(image.pixel(0, 1), qRgb(0, 60, 200)) << compression;
    }
}

// Multichannel pictures show their first three channels as colour, or their first as grey
// when they have fewer; channels past those a picture shows, however many, are left out.
TEST(PsdReader, MultichannelAndManyExtraChannelsShowTheFirstChannels) {
    // The expected colours follow from RgbSpec: pixel (3, 2) is (40 * 3, 60 * 2, 200) = (120, 120,
    // 200). With fewer than three channels only the first counts, so the same pixel is grey 120
    // and pixel (0, 1) is black.
    const struct {
        const char* Name;
        int Mode;
        int Channels;
        QRgb At32, At01; // pixels (3, 2) and (0, 1)
    } cases[] = {
        {"multichannel of four", 7, 4, qRgb(120, 120, 200), qRgb(0, 60, 200)},
        {"multichannel of three", 7, 3, qRgb(120, 120, 200), qRgb(0, 60, 200)},
        {"multichannel of two", 7, 2, qRgb(120, 120, 120), qRgb(0, 0, 0)},
        {"multichannel of one", 7, 1, qRgb(120, 120, 120), qRgb(0, 0, 0)},
        {"colour with 60 alpha channels", 3, 63, qRgb(120, 120, 200), qRgb(0, 60, 200)},
    };
    for (const auto& c : cases)
        for (int compression : {0, 1}) {
            SCOPED_TRACE(std::string(c.Name) + (compression ? ", packed" : ", raw"));
            TPsdRecipe s = RgbSpec();
            s.Mode = c.Mode;
            s.Compression = compression;
            // Shrinking drops channels from the end, and growing adds planes filled with 77. That
            // value occurs in none of the expected colours, so a channel read from the wrong place
            // is noticed. With 63 channels the packed file has a table of 189 row lengths ahead of
            // its data.
            s.Planes.resize(std::size_t(c.Channels), std::vector<std::uint8_t>(12, 77));
            auto bytes = BuildPsd(s);
            QImage image = Decode(ReadPsdPicture, bytes);
            EXPECT_EQ(image.pixel(3, 2), c.At32);
            EXPECT_EQ(image.pixel(0, 1), c.At01);
        }
}

TEST(PsdReader, KeepsTheMergedTransparencyWithoutItsWhiteMatte) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        TPsdRecipe s = RgbSpec();
        s.Version = version;
        // The negative count is what makes the fourth channel transparency; the same planes with a
        // count of 0 would be a picture with an ignored extra channel.
        s.LayerCount = -1;
        std::vector<std::uint8_t> alpha(12, 255);
        alpha[0] = 0;
        alpha[1] = 51; // pixel (1, 0) is (40, 0, 200) laid over white at a fifth
        // Alpha 51 of 255 is one fifth, so only a fifth of each distance from white remains: 40
        // becomes 255 - 215 / 5 = 212, 0 becomes 204 and 200 becomes 244. The reader has to undo
        // this, as in 255 - (255 - 212) * 5 = 40; the tolerance of 3 below leaves room for its
        // rounding.
        for (int c = 0; c < 3; ++c)
            s.Planes[c][1] = static_cast<std::uint8_t>(255 - (255 - s.Planes[c][1]) / 5);
        s.Planes.push_back(alpha);
        auto bytes = BuildPsd(s);
        auto g = ReadPsdPicture(bytes.data(), bytes.size());
        auto* bitmap = dynamic_cast<TBitmap*>(g.get());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf32bit);
        const QImage& image = bitmap->Image();
        // Only the alpha is checked here, since a fully transparent pixel keeps nothing of its
        // colour behind the matte.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        QRgb p = image.pixel(1, 0);
        EXPECT_EQ(qAlpha(p), 51);
        EXPECT_NEAR(qRed(p), 40, 3);
        EXPECT_NEAR(qGreen(p), 0, 3);
        EXPECT_NEAR(qBlue(p), 200, 3);
        EXPECT_EQ(image.pixel(3, 2), qRgba(120, 120, 200, 255));
        // Over white it shows as stored.
        EXPECT_EQ(Decode(ReadPsdPicture, bytes).pixel(1, 0),
                  qRgb(s.Planes[0][1], s.Planes[1][1], s.Planes[2][1]));
    }
}

TEST(PsdReader, RefusesDamagedOrUnsupportedFiles) {
    // Makes an edit that overwrites bytes in place and leaves the length of the file alone. The
    // offsets used below are those of the header: channels at 12, height at 14, width at 18, depth
    // at 22, and the length of the colour data at 26. The inner lambda copies its values because
    // it runs after patch has returned.
    auto patch = [](std::size_t at, std::vector<std::uint8_t> with) {
        return [at, with](std::vector<std::uint8_t>& d) {
            std::copy(with.begin(), with.end(), d.begin() + at);
        };
    };
    using TEdit = std::function<void(std::vector<std::uint8_t>&)>;
    // Recipe changes the description before the file is built, Edit the finished bytes; a null one
    // is skipped. Sizes enlarged by Edit, such as 0x7530 = 30000 pixels a side, therefore stand
    // before the pixel data of a 4 x 3 picture.
    struct TCase {
        const char* Name;
        std::function<void(TPsdRecipe&)> Recipe;
        TEdit Edit;
    } cases[] = {
        {"signature", nullptr, patch(0, {'X'})},
        {"version 3", nullptr, patch(4, {0, 3})},
        {"no channels", nullptr, patch(12, {0, 0})},
        {"zero width", nullptr, patch(18, {0, 0, 0, 0})},
        {"width beyond the bitmap limit", nullptr, patch(18, {0, 1, 0, 0})},
        {"depth 4", nullptr, patch(22, {0, 4})},
        {"fewer channels than the mode has", [](TPsdRecipe& s) { s.Planes.pop_back(); }, nullptr},
        {"zip data", [](TPsdRecipe& s) { s.Compression = 2; }, nullptr},
        {"colour data beyond the end", nullptr, patch(26, {0xff, 0xff, 0xff, 0xff})},
        {"row count too small to fill a row", nullptr,
         [](std::vector<std::uint8_t>& d) { d[CompressionOffset(d) + 3] = 1; }},
        {"run beyond the row", [](TPsdRecipe& s) { s.Compression = 1; },
         [](std::vector<std::uint8_t>& d) {
             // Skips the 2-byte compression field and nine 2-byte row lengths, three rows for each
             // of three channels, to reach the header byte of the first packed row. As a signed
             // byte 0xFB is -5, which asks for 1 + 5 = 6 copies.
             std::size_t row0 = CompressionOffset(d) + 2 + 9 * 2;
             d[row0] = 0xfb; // repeats six bytes into a row of four
         }},
        {"truncated packed data", nullptr,
         [](std::vector<std::uint8_t>& d) { d.erase(d.end() - 3, d.end()); }},
        {"truncated raw data", [](TPsdRecipe& s) { s.Compression = 0; },
         [](std::vector<std::uint8_t>& d) { d.pop_back(); }},
        {"a large picture with a few bytes of data", [](TPsdRecipe& s) { s.Compression = 0; },
         patch(14, {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30})},
        {"a large packed picture with a few bytes of data", nullptr,
         patch(14, {0, 0, 0, 3, 0, 0, 0x75, 0x30})},
        {"empty file", nullptr, [](std::vector<std::uint8_t>& d) { d.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPsdRecipe s = RgbSpec();
        if (c.Recipe) c.Recipe(s);
        auto bytes = BuildPsd(s);
        if (c.Edit) c.Edit(bytes);
        // The bytes are passed with their exact size; for the emptied file the data pointer may be
        // null, so the reader must go by the size.
        EXPECT_THROW(ReadPsdPicture(bytes.data(), bytes.size()), EInvalidGraphic);
    }
    // The unchanged file loads, so each case above fails for its own fault.
    auto bytes = BuildPsd(RgbSpec());
    EXPECT_EQ(Decode(ReadPsdPicture, bytes).pixel(1, 1), qRgb(40, 60, 200));
}
