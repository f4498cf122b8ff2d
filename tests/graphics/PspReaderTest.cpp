// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include <zlib.h>

#include "LayeredSupport.h"
#include "Samples.h"
#include "graphics/Bitmap.h"
#include "graphics/PspReader.h"

using namespace layeredtest;

namespace {

// The numbers go unchanged into the compression field of the image attributes, and Channel picks
// its coder by the same value, so header and channel data agree unless a test patches the bytes
// afterwards.
enum { kNone = 0, kRle = 1, kLz77 = 2 };

// The writer does not check the sample counts against Width and Height. Tests rely on that to
// describe layers whose data does not fit their rectangle.
struct TPspLayer {
    // The tests below also use 3 for a vector layer and 5 for a group.
    int Kind = 1; // raster
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Opacity = 255;
    bool Visible = true;
    std::vector<std::vector<std::uint8_t>> Colour; // red, green, blue, or palette indexes
    std::vector<std::uint8_t> Alpha;               // empty: no transparency mask
    std::vector<TPspLayer> Children;               // the layers of a group
};

// Major only fills the version field of the header. The block layout follows OldLayout and
// ExtraSubBlock, so a test that changes the version has to set these flags to match.
struct TPspRecipe {
    int Major = 7;
    bool OldLayout = false;
    bool ExtraSubBlock = false; // as newer versions put before a layer's bitmap chunk
    int Width = 6, Height = 4, Depth = 24, Compression = kNone;
    std::vector<QRgb> Palette;
    std::vector<TPspLayer> Layers;
    std::vector<std::vector<std::uint8_t>> Composite; // channels of a full-size composite
};

// Run-length coding as these files use it: a count above 128 repeats the next byte.
std::vector<std::uint8_t> PackRuns(const std::vector<std::uint8_t>& data) {
    // Example: {5, 5, 5, 9} becomes 131, 5 for the run of three, then 1, 9 for the single byte.
    // Empty input gives empty output.
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t run = 1;
        // Stopping at 127 keeps the count byte at 255 or less, since 128 is added to the run
        // length.
        while (i + run < data.size() && run < 127 && data[i + run] == data[i])
            ++run;
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(128 + run));
            out.push_back(data[i]);
            i += run;
        } else {
            // A literal stretch of at most 100 bytes keeps its count below 128, where it cannot be
            // taken for a run. The stretch is not cut short when a run starts inside it: {255,
            // 128, 0, 255, 255, 255} is stored as a count of 6 and the six bytes.
            std::size_t n = std::min<std::size_t>(data.size() - i, 100);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), data.begin() + i, data.begin() + i + n);
            i += n;
        }
    }
    return out;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data) {
    // compressBound gives the worst-case size, so the buffer is large enough for the data.
    // compress then sets size to the bytes really used, and the resize drops the rest. At this
    // default level the stream starts with 0x78 0x9c, which the damaged deflate case searches for.
    uLongf size = compressBound(data.size());
    std::vector<std::uint8_t> out(size);
    compress(out.data(), &size, data.data(), data.size());
    out.resize(size);
    return out;
}

// Turns a recipe into the bytes of a file. Build writes the header and then a row of blocks; Block
// frames every one of them, and Channel and Layer nest further blocks by passing finished bytes as
// the rest of their parent. Lengths are therefore computed from the inside out and nothing has to
// be filled in later. The writer keeps a reference, so the recipe must outlive it.
class TPspWriter {
public:
    explicit TPspWriter(const TPspRecipe& recipe) : S(recipe) {}

    std::vector<std::uint8_t> Build() {
        TBytes file;
        // The signature takes 27 bytes and the padding brings it to 32, so the major version lies
        // at 32 and the first block starts at 36. The patches in the last test depend on these
        // offsets.
        file.Text("Paint Shop Pro Image File\n\x1a").Fill(5, 0).U16LE(S.Major).U16LE(0);
        TBytes gia;
        gia.U32LE(S.Width)
            .U32LE(S.Height)
            .Fill(8, 0)
            .U8(0)
            .U16LE(S.Compression)
            .U16LE(S.Depth)
            .U16LE(1);
        // The colour count is capped at 2 to the 24th. Shifting a 32-bit one by the depth would be
        // undefined for the 48-bit recipe; a depth of 4 gives 16.
        gia.U32LE(S.Depth >= 24 ? 1u << 24 : 1u << S.Depth)
            .U8(0)
            .U32LE(0)
            .U32LE(0)
            .U16LE(static_cast<unsigned>(S.Layers.size()));
        if (!S.OldLayout) gia.U32LE(1);
        // The attributes have to stay the first block, because the tests patch width, height and
        // compression at fixed positions.
        file.Append(Block(0, &gia.Data, {}));
        if (!S.Palette.empty()) file.Append(PaletteBlock());
        if (!S.Composite.empty()) file.Append(CompositeBank());
        TBytes layers;
        for (const auto& l : S.Layers)
            layers.Append(Layer(l));
        file.Append(Block(3, nullptr, layers.Data));
        return file.Data;
    }

    // A block with its leading chunk (fields), then what follows it.
    std::vector<std::uint8_t> Block(int id, const std::vector<std::uint8_t>* fields,
                                    const std::vector<std::uint8_t>& rest) const {
        TBytes b;
        // In the newer layout the chunk length counts its own four bytes, in the old one it does
        // not. The image attributes have 42 bytes of fields in version 7, so chunk and block
        // length are both 46; the old layout has 38 bytes of fields and writes 38 twice.
        std::size_t chunk = fields ? fields->size() + (S.OldLayout ? 0 : 4) : 0;
        // The explicit length of 4 keeps the zero byte, which a plain C string would lose.
        b.Text(std::string("~BK\0", 4)).U16LE(id);
        // The old layout always has the chunk length in the block header, zero when there are no
        // fields. The newer one puts it at the start of the chunk and leaves it out when fields is
        // null.
        if (S.OldLayout) b.U32LE(static_cast<std::uint32_t>(chunk));
        b.U32LE(static_cast<std::uint32_t>(chunk + rest.size()));
        if (fields) {
            if (!S.OldLayout) b.U32LE(static_cast<std::uint32_t>(chunk));
            b.Append(*fields);
        }
        b.Append(rest);
        return b.Data;
    }

    // Wraps one plane of samples in a block of its own, coded as the recipe says. The callers pass
    // bitmap 0 for a layer's picture, 1 for its transparency mask and 8 for the composite; kind is
    // 1 to 3 for red, green and blue in 24-bit files and 0 otherwise.
    std::vector<std::uint8_t> Channel(const std::vector<std::uint8_t>& samples, int bitmap,
                                      int kind) const {
        std::vector<std::uint8_t> data = S.Compression == kRle    ? PackRuns(samples)
                                         : S.Compression == kLz77 ? Deflate(samples)
                                                                  : samples;
        TBytes f;
        // The stored size comes first, then the size after decoding. Both are taken from the real
        // data, so a channel with too few samples still has lengths that are true to its content.
        f.U32LE(static_cast<std::uint32_t>(data.size()))
            .U32LE(static_cast<std::uint32_t>(samples.size()));
        f.U16LE(bitmap).U16LE(kind);
        return Block(5, &f.Data, data);
    }

private:
    std::vector<std::uint8_t> PaletteBlock() const {
        TBytes f, entries;
        f.U32LE(static_cast<std::uint32_t>(S.Palette.size()));
        // Entries are stored blue first and padded to four bytes.
        for (QRgb c : S.Palette)
            entries.U8(qBlue(c)).U8(qGreen(c)).U8(qRed(c)).U8(0);
        return Block(2, &f.Data, entries.Data);
    }

    // The bank is a block 16 whose rest holds two sibling blocks: 17 with the attributes of the
    // composite, and 9 with its channels nested inside.
    std::vector<std::uint8_t> CompositeBank() const {
        TBytes bank, attributes, image, channels;
        bank.U32LE(1);
        attributes.U32LE(S.Width)
            .U32LE(S.Height)
            .U16LE(S.Depth)
            .U16LE(S.Compression)
            .U16LE(1)
            .U32LE(0)
            .U16LE(0);
        image.U16LE(1).U16LE(static_cast<unsigned>(S.Composite.size()));
        for (std::size_t i = 0; i < S.Composite.size(); ++i)
            channels.Append(
                Channel(S.Composite[i], 8, S.Depth == 24 ? static_cast<int>(i) + 1 : 0));
        TBytes rest;
        rest.Append(Block(17, &attributes.Data, {})).Append(Block(9, &image.Data, channels.Data));
        return Block(16, &bank.Data, rest.Data);
    }

    // Writes one layer and, by recursion, its children, which end up inside the parent's block
    // after its own channels.
    std::vector<std::uint8_t> Layer(const TPspLayer& l) const {
        TBytes info, rest;
        if (S.OldLayout)
            info.Text("Layer").Fill(251, 0);
        else
            info.U16LE(5).Text("Layer");
        // The rectangle is stored as left, top, right and bottom with the last two exclusive: the
        // 3 x 2 layer at (2, 1) gives 2, 1, 5, 3.
        info.U8(l.Kind).U32LE(l.Left).U32LE(l.Top).U32LE(l.Left + l.Width).U32LE(l.Top + l.Height);
        info.Fill(16, 0)
            .U8(l.Opacity)
            .U8(0)
            .U8(l.Visible ? 1 : 0)
            .U8(0)
            .U8(0)
            .Fill(32, 0)
            .U8(0)
            .U8(0)
            .U8(0)
            .U16LE(0);
        // The mask counts as one more channel and as a second bitmap, so red, green and blue with
        // a mask make 4 channels in 2 bitmaps.
        unsigned channels = static_cast<unsigned>(l.Colour.size() + (l.Alpha.empty() ? 0 : 1));
        unsigned bitmaps = l.Alpha.empty() ? 1 : 2;
        if (S.OldLayout) {
            info.U16LE(bitmaps).U16LE(channels);
        } else {
            if (S.ExtraSubBlock) {
                std::vector<std::uint8_t> other(40, 7);
                // A reader that expects the bitmap chunk straight after the layer's fields would
                // stumble here; it has to step over this block by its length.
                rest.Append(Block(33, nullptr, other));
            }
            // The 8 is the length of this chunk, counting itself: four bytes of length and two
            // 16-bit counts.
            rest.U32LE(8).U16LE(bitmaps).U16LE(channels);
        }
        for (std::size_t i = 0; i < l.Colour.size(); ++i)
            rest.Append(Channel(l.Colour[i], 0, S.Depth == 24 ? static_cast<int>(i) + 1 : 0));
        if (!l.Alpha.empty()) rest.Append(Channel(l.Alpha, 1, 0));
        for (const auto& child : l.Children)
            rest.Append(Layer(child));
        return Block(4, &info.Data, rest.Data);
    }

    const TPspRecipe& S;
};

std::vector<std::uint8_t> BuildPsp(const TPspRecipe& recipe) {
    // The temporary writer refers to the recipe only until the end of this statement, so the
    // reference stays valid.
    return TPspWriter(recipe).Build();
}

QRgb BackgroundAt(int x, int y) {
    // Every pixel of the 6 x 4 canvas gets its own colour, so a shifted or swapped row or column
    // shows up. The largest values, 200 for red and 180 for green, still fit a byte.
    return qRgb(40 * x, 60 * y, 100);
}

// A 6 x 4 picture: a background, a 3 x 2 red layer at (2, 1) whose top row is opaque, half
// and fully transparent, a green layer at half opacity over the bottom-left corner, a
// hidden blue layer and a vector layer over everything.
TPspRecipe LayeredSpec() {
    TPspRecipe s;
    TPspLayer bg;
    bg.Width = 6;
    bg.Height = 4;
    bg.Colour.resize(3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            QRgb c = BackgroundAt(x, y);
            bg.Colour[0].push_back(static_cast<std::uint8_t>(qRed(c)));
            bg.Colour[1].push_back(static_cast<std::uint8_t>(qGreen(c)));
            bg.Colour[2].push_back(static_cast<std::uint8_t>(qBlue(c)));
        }
    TPspLayer red;
    red.Left = 2;
    red.Top = 1;
    red.Width = 3;
    red.Height = 2;
    red.Colour = {std::vector<std::uint8_t>(6, 255), std::vector<std::uint8_t>(6, 0),
                  std::vector<std::uint8_t>(6, 0)};
    // Row by row: the top row covers x = 2, 3 and 4 with 255, 128 and 0, and the second row is
    // opaque.
    red.Alpha = {255, 128, 0, 255, 255, 255};
    TPspLayer green;
    green.Top = 3;
    green.Width = 1;
    green.Height = 1;
    green.Opacity = 128;
    green.Colour = {{0}, {255}, {0}};
    TPspLayer hidden = bg;
    hidden.Visible = false;
    hidden.Colour = {std::vector<std::uint8_t>(24, 0), std::vector<std::uint8_t>(24, 0),
                     std::vector<std::uint8_t>(24, 255)};
    // The vector layer keeps the blue samples of the hidden one, so a reader must leave it out
    // because of its kind and not for lack of pixels. If either layer were drawn, the whole canvas
    // would turn blue.
    TPspLayer vector = hidden;
    vector.Visible = true;
    vector.Kind = 3;
    s.Layers = {bg, red, green, hidden, vector};
    return s;
}

int Mix(int over, int under, int alpha) {
    // Adding 127 rounds to the nearest value. Red 255 at alpha 128 over 120 gives (32640 + 15240 +
    // 127) / 255 = 188.
    return (over * alpha + under * (255 - alpha) + 127) / 255;
}

// Alpha is not compared. The tolerance leaves room for a reader that rounds its blending
// differently from Mix.
void ExpectNear(QRgb actual, QRgb expected, int tolerance) {
    EXPECT_NEAR(qRed(actual), qRed(expected), tolerance);
    EXPECT_NEAR(qGreen(actual), qGreen(expected), tolerance);
    EXPECT_NEAR(qBlue(actual), qBlue(expected), tolerance);
}

// The picture the file keeps as its own small preview: a JPEG inside the composite bank, as
// ImageMagick reads it (kept under key).
QImage Thumbnail(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t soi[] = {0xff, 0xd8, 0xff};
    // Takes the first JPEG start marker in the file and passes on everything from there to the
    // end. Without one the result is a null image, which the caller checks for.
    auto begin = std::search(bytes.begin(), bytes.end(), soi, soi + 3);
    if (begin == bytes.end()) return {};
    return reference::ToImage(
        ImageMagickReference(key, WriteTemp("thumbnail.jpg", {begin, bytes.end()}), "jpg"));
}

} // namespace

TEST(PspReader, SamplesLoadWithTheirSizeAndLookLikeTheirOwnPreview) {
    auto samples = Samples("psp");
    if (samples.empty()) SAMPLES_MISSING("psp");
    for (const auto& s : samples) {
        SCOPED_TRACE(s.Name);
        ASSERT_TRUE(s.Valid);
        auto bytes = ReadWholeFileBytes(s.Path);
        QImage ours;
        ASSERT_NO_THROW(ours = Decode(ReadPspPicture, bytes));
        EXPECT_EQ(ours.width(), s.Width);
        EXPECT_EQ(ours.height(), s.Height);
        QImage preview = Thumbnail("samples/" + s.Name + ".preview", bytes);
        ASSERT_FALSE(preview.isNull());
        // The preview is smaller and lossy, so our picture is scaled to its size and judged by the
        // mean difference, not pixel by pixel.
        QImage small = ours.scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        TDifference d = Compare(small, preview);
        EXPECT_GE(d.Max, 0);
        EXPECT_LE(d.Mean, 6);
    }
}

TEST(PspReader, MergedLayersOfASampleMatchItsStoredComposite) {
    auto dir = SamplesDir();
    if (dir.empty()) SAMPLES_MISSING("psp");
    auto bytes = ReadWholeFileBytes(dir / "psp/valid/Flag Before.pspimage");
    QImage composite = Decode(ReadPspPicture, bytes);
    // Renumbering the composite bank hides it, so the layers are merged instead.
    const std::uint8_t bank[] = {'~', 'B', 'K', 0, 16, 0};
    auto at = std::search(bytes.begin(), bytes.end(), bank, bank + 6);
    // Has to come before the write below, which would otherwise go past the end of the data.
    ASSERT_NE(at, bytes.end());
    // The block id follows the four marker bytes, low byte first, so this turns 16 into 99. The
    // lengths stay as they were, and the reader can still step over the block.
    at[4] = 99;
    QImage merged = Decode(ReadPspPicture, bytes);
    TDifference d = Compare(merged, composite);
    EXPECT_EQ(d.Max, 0);
}

TEST(PspReader, MergesVisibleRasterLayersInEveryLayoutAndCoding) {
    struct TCase {
        const char* Name;
        int Major;
        bool Old, Extra;
    } layouts[] = {{"version 3", 3, true, false},
                   {"version 4", 4, false, false},
                   {"version 7", 7, false, false},
                   {"version 12", 12, false, true}};
    for (const auto& layout : layouts)
        for (int compression : {kNone, kRle, kLz77}) {
            SCOPED_TRACE(std::string(layout.Name) + " coding " + std::to_string(compression));
            TPspRecipe s = LayeredSpec();
            s.Major = layout.Major;
            s.OldLayout = layout.Old;
            s.ExtraSubBlock = layout.Extra;
            s.Compression = compression;
            auto bytes = BuildPsp(s);
            // Calls the reader directly to look at the type and pixel format of the graphic it
            // returns.
            auto g = ReadPspPicture(bytes.data(), bytes.size());
            auto* bitmap = dynamic_cast<TBitmap*>(g.get());
            ASSERT_NE(bitmap, nullptr);
            // The opaque background covers the whole canvas, so no transparency is left to keep.
            // The test without a background expects 32 bits instead.
            EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf24bit);
            const QImage& image = bitmap->Image();
            ASSERT_EQ(image.size(), QSize(6, 4));
            EXPECT_EQ(image.pixel(0, 0), BackgroundAt(0, 0));
            // Only the background, the hidden layer and the vector layer cover this pixel, so any
            // blue beyond the background's 100 would mean that one of the last two was drawn.
            EXPECT_EQ(image.pixel(5, 2), BackgroundAt(5, 2));
            EXPECT_EQ(image.pixel(2, 1), qRgb(255, 0, 0));
            // Here the red layer's mask is 128. Over the background (120, 60, 100) the expected
            // colour is (188, 30, 50).
            QRgb under = BackgroundAt(3, 1);
            ExpectNear(image.pixel(3, 1),
                       qRgb(Mix(255, qRed(under), 128), Mix(0, qGreen(under), 128),
                            Mix(0, qBlue(under), 128)),
                       2);
            EXPECT_EQ(image.pixel(4, 1), BackgroundAt(4, 1));
            EXPECT_EQ(image.pixel(4, 2), qRgb(255, 0, 0));
            // The green layer has no mask; its opacity of 128 alone makes it half transparent.
            under = BackgroundAt(0, 3);
            ExpectNear(image.pixel(0, 3),
                       qRgb(Mix(0, qRed(under), 128), Mix(255, qGreen(under), 128),
                            Mix(0, qBlue(under), 128)),
                       2);
        }
}

TEST(PspReader, DrawsTheLayersOfVisibleGroups) {
    for (bool visible : {true, false}) {
        TPspRecipe s = LayeredSpec();
        TPspLayer group;
        group.Kind = 5;
        // The child itself stays visible in both rounds, so the second one shows that a hidden
        // group hides its children too.
        group.Visible = visible;
        group.Children = {s.Layers[1]};
        s.Layers = {s.Layers[0], group};
        auto bytes = BuildPsp(s);
        EXPECT_EQ(Decode(ReadPspPicture, bytes).pixel(2, 1),
                  visible ? qRgb(255, 0, 0) : BackgroundAt(2, 1));
    }
}

TEST(PspReader, PrefersTheStoredCompositeAndKeepsTransparency) {
    TPspRecipe s = LayeredSpec();
    s.Compression = kLz77;
    // A flat colour that none of the layers contains, 24 samples for 6 x 4 pixels. Finding it at
    // pixels that the red and green layers cover proves that the layers were not merged.
    s.Composite = {std::vector<std::uint8_t>(24, 1), std::vector<std::uint8_t>(24, 2),
                   std::vector<std::uint8_t>(24, 3)};
    auto bytes = BuildPsp(s);
    QImage image = Decode(ReadPspPicture, bytes);
    EXPECT_EQ(image.pixel(2, 1), qRgb(1, 2, 3));
    EXPECT_EQ(image.pixel(0, 3), qRgb(1, 2, 3));

    // Without a background, what no layer covers stays see-through.
    TPspRecipe t = LayeredSpec();
    t.Layers.erase(t.Layers.begin());
    bytes = BuildPsp(t);
    auto g = ReadPspPicture(bytes.data(), bytes.size());
    auto* bitmap = dynamic_cast<TBitmap*>(g.get());
    EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf32bit);
    // The hidden and the vector layer both span this pixel, so an alpha of 0 also shows that
    // neither was drawn.
    EXPECT_EQ(qAlpha(bitmap->Image().pixel(0, 0)), 0);
    EXPECT_EQ(bitmap->Image().pixel(2, 1), qRgba(255, 0, 0, 255));
}

// Packed pixels start at the high end of a byte: 0x12 holds indexes 1 and 2, and 0b10110000 begins
// with 1, 0, 1, 1, 0. Five 4-bit pixels need three bytes, with the last half byte unused. The two
// 4-bit cases differ only in the channel's data and lengths, 6 or 8 bytes for two rows.
TEST(PspReader, PaletteAndPackedPixelsSelectTheirColours) {
    struct TCase {
        int Depth;
        std::vector<std::uint8_t> Row; // one row of 5 pixels as stored
        int Indexes[5];
    } cases[] = {
        {8, {0, 1, 2, 3, 255}, {0, 1, 2, 3, 255}},
        {4, {0x12, 0x3f, 0xa0}, {1, 2, 3, 15, 10}},
        {4, {0x12, 0x3f, 0xa0, 0}, {1, 2, 3, 15, 10}}, // rows padded to four bytes
        {1, {0b10110000}, {1, 0, 1, 1, 0}},
    };
    for (const auto& c : cases)
        for (int compression : {kNone, kRle, kLz77}) {
            SCOPED_TRACE(std::to_string(c.Depth) + " bits, coding " + std::to_string(compression));
            TPspRecipe s;
            s.Width = 5;
            s.Height = 2;
            s.Depth = c.Depth;
            s.Compression = compression;
            // A full palette for the depth, with a different colour for every index. Index 10
            // becomes (10, 245, 30).
            for (int i = 0; i < (1 << c.Depth); ++i)
                s.Palette.push_back(qRgb(i, 255 - i, (i * 3) & 255));
            TPspLayer l;
            l.Width = 5;
            l.Height = 2;
            // Two equal rows are stored and the second is checked below, so a wrong row length
            // shows. In the 4-bit cases that row starts at byte 3 when tight and at byte 4 when
            // padded.
            std::vector<std::uint8_t> both = c.Row;
            both.insert(both.end(), c.Row.begin(), c.Row.end());
            l.Colour = {both};
            s.Layers = {l};
            auto bytes = BuildPsp(s);
            QImage image = Decode(ReadPspPicture, bytes);
            for (int x = 0; x < 5; ++x) {
                int i = c.Indexes[x];
                EXPECT_EQ(image.pixel(x, 1), qRgb(i, 255 - i, (i * 3) & 255)) << x;
            }
        }
}

TEST(PspReader, RefusesDamagedOrUnsupportedFiles) {
    using TEdit = std::function<void(std::vector<std::uint8_t>&)>;
    // Makes an edit that overwrites bytes in place without changing the size. The bytes are
    // captured by value because the edit runs long after this call has returned.
    auto patch = [](std::size_t at, std::vector<std::uint8_t> with) -> TEdit {
        return [at, with](std::vector<std::uint8_t>& d) {
            std::copy(with.begin(), with.end(), d.begin() + at);
        };
    };
    // In the version 7 layout the first block's length lies at 42 and the image attributes
    // follow its chunk length: width at 50, height at 54, compression at 67.
    struct TCase {
        const char* Name;
        // Recipe changes what gets written, and the writer keeps the lengths consistent; Edit
        // damages the finished bytes. Either may be null.
        std::function<void(TPspRecipe&)> Recipe;
        TEdit Edit;
    } cases[] = {
        {"signature", nullptr, patch(0, {'p'})},
        {"version 2", nullptr, patch(32, {2, 0})},
        {"zero width", nullptr, patch(50, {0, 0, 0, 0})},
        {"width beyond the bitmap limit", nullptr, patch(50, {0, 0, 1, 0})},
        {"JPEG-coded layers", nullptr, patch(67, {3, 0})},
        {"16 bits per channel", [](TPspRecipe& s) { s.Depth = 48; }, nullptr},
        {"block beyond the end", nullptr, patch(42, {0xff, 0xff, 0xff, 0x7f})},
        {"truncated", nullptr,
         [](std::vector<std::uint8_t>& d) { d.erase(d.end() - 10, d.end()); }},
        {"damaged deflate data", [](TPspRecipe& s) { s.Compression = kLz77; },
         [](std::vector<std::uint8_t>& d) {
             const std::uint8_t zlibHeader[] = {0x78, 0x9c};
             auto at = std::search(d.begin(), d.end(), zlibHeader, zlibHeader + 2);
             // The zlib header stays intact and the bytes after it are spoilt. The low bits of
             // 0xff announce a reserved deflate block type, so inflating fails at the first block.
             std::fill(at + 2, at + 8, 0xff);
         }},
        {"run coding ends inside a run",
         [](TPspRecipe& s) {
             s.Compression = kRle;
             // Leaves the background as the last thing in the file. Its blue channel, 24 samples
             // of 100, is packed as 152, 100, and these are the two bytes changed below.
             s.Layers.resize(1);
         },
         [](std::vector<std::uint8_t>& d) {
             // The last channel ends in a run count without the byte to repeat.
             d[d.size() - 2] = 0;
             d[d.size() - 1] = 152;
         }},
        {"channel shorter than its layer",
         [](TPspRecipe& s) {
             s.Layers.resize(1);
             // One sample fewer than the 24 that 6 x 4 pixels need. The channel's lengths say 23
             // as well, so it can only be found out by comparing with the layer's size.
             s.Layers[0].Colour[2].resize(23);
         },
         nullptr},
        {"a large layer with a few bytes of data",
         [](TPspRecipe& s) {
             s.Compression = kLz77;
             s.Layers.resize(1);
             // The layer now claims 900 million pixels while its channels still hold 24 samples
             // each.
             s.Layers[0].Width = 30000;
             s.Layers[0].Height = 30000;
         },
         nullptr},
        {"a large canvas with a few bytes of data",
         [](TPspRecipe& s) {
             s.Width = 30000;
             s.Height = 30000;
         },
         nullptr},
        {"no raster layer",
         [](TPspRecipe& s) {
             // Keeps the hidden raster layer and the visible vector layer, so nothing is left to
             // draw.
             s.Layers = {s.Layers[3], s.Layers[4]};
         },
         nullptr},
        {"empty file", nullptr, [](std::vector<std::uint8_t>& d) { d.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh recipe for every case, so no change carries over to the next.
        TPspRecipe s = LayeredSpec();
        if (c.Recipe) c.Recipe(s);
        auto bytes = BuildPsp(s);
        if (c.Edit) c.Edit(bytes);
        EXPECT_THROW(ReadPspPicture(bytes.data(), bytes.size()), EInvalidGraphic);
    }
    // The same recipe without any damage must load. This shows that the refusals above come from
    // the changes and not from the writer.
    auto bytes = BuildPsp(LayeredSpec());
    EXPECT_EQ(Decode(ReadPspPicture, bytes).pixel(0, 0), BackgroundAt(0, 0));
}
