// SPDX-License-Identifier: GPL-2.0-or-later
// Metafile text as its author set it: every text record of enhanced metafiles with its
// options, clip rectangle and spacing, the background mode in force at a Windows metafile's
// text, a font's requested width, and edges drawn smooth without seams between shapes.
#include <gtest/gtest.h>

#include <QPainter>

#include "MetafileTestSupport.h"
#include "graphics/Metafile.h"

namespace {

constexpr std::uint32_t kOpaque = 0x2, kClipped = 0x4, kNoRect = 0x100, kSmallChars = 0x200;

// One string of a text record: reference point, options, rectangle (left out with
// ETO_NO_RECT), characters, and the advance after each (none: the font's own).
struct TString {
    QPoint At;
    std::uint32_t Options = 0;
    QRect Rect;
    std::string Text;
    std::vector<int> Dx;
};

void PutRect(std::vector<std::uint8_t>& out, const QRect& r) {
    for (int v : {r.left(), r.top(), r.right() + 1, r.bottom() + 1})
        Put32(out, v);
}

// The payload of a text record: the fields before its strings, then each string's
// structure, then their characters (8 or 16 bits) and advances. Offsets count from the
// start of the record, 8 bytes before the payload.
std::vector<std::uint8_t> TextPayload(const std::vector<std::int32_t>& head,
                                      const std::vector<TString>& strings, bool wide) {
    std::size_t at = 8 + 4 * head.size();
    for (const TString& s : strings)
        at += (s.Options & kNoRect) ? 24 : 40;
    std::vector<std::uint8_t> fields, data;
    for (std::int32_t v : head)
        Put32(fields, v);
    for (const TString& s : strings) {
        const std::size_t textAt = at + data.size();
        for (char c : s.Text) {
            data.push_back(std::uint8_t(c));
            if (wide) data.push_back(0);
        }
        while (data.size() % 4)
            data.push_back(0);
        const std::size_t dxAt = s.Dx.empty() ? 0 : at + data.size();
        for (int d : s.Dx)
            Put32(data, d);
        for (std::int64_t v :
             {std::int64_t(s.At.x()), std::int64_t(s.At.y()), std::int64_t(s.Text.size()),
              std::int64_t(textAt), std::int64_t(s.Options)})
            Put32(fields, v);
        if (!(s.Options & kNoRect)) PutRect(fields, s.Rect);
        Put32(fields, std::int64_t(dxAt));
    }
    fields.insert(fields.end(), data.begin(), data.end());
    return fields;
}

// Bounds, compatible graphics mode, scales.
const std::vector<std::int32_t> kTextHead = {0, 0, 799, 99, 1, FloatBits(1), FloatBits(1)};

std::vector<std::uint8_t> ExtText(const TString& s, bool wide) {
    return TextPayload(kTextHead, {s}, wide);
}

std::vector<std::uint8_t> PolyText(const std::vector<TString>& strings, bool wide) {
    std::vector<std::int32_t> head = kTextHead;
    head.push_back(std::int32_t(strings.size()));
    return TextPayload(head, strings, wide);
}

// Reference, count, options, graphics mode, scales, the rectangle, the characters.
std::vector<std::uint8_t> SmallText(const TString& s) {
    std::vector<std::uint8_t> r;
    for (std::int64_t v : {std::int64_t(s.At.x()), std::int64_t(s.At.y()),
                           std::int64_t(s.Text.size()), std::int64_t(s.Options), std::int64_t(1),
                           std::int64_t(FloatBits(1)), std::int64_t(FloatBits(1))})
        Put32(r, v);
    if (!(s.Options & kNoRect)) PutRect(r, s.Rect);
    for (char c : s.Text) {
        r.push_back(std::uint8_t(c));
        if (!(s.Options & kSmallChars)) r.push_back(0);
    }
    return r;
}

// Columns holding ink (dark pixels) in rows top to bottom, as [first, last]; -1 without.
std::pair<int, int> InkColumns(const QImage& image, int top, int bottom) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = top; y <= bottom; ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

// Each text record kind, with its options, clip rectangle and spacing: ink where the
// record puts it (at least some dark pixels) and nowhere it must not be.
TEST(MetafileText, EveryEnhancedTextRecordDrawsAsItsOptionsSay) {
    const std::string kLong(60, 'H');
    const std::vector<int> kTwenty(6, 20);
    const struct {
        const char* Name;
        std::uint32_t Type;
        std::vector<std::uint8_t> Payload;
        QRect Ink, Blank; // rectangles of the 800 x 100 picture
    } cases[] = {
        // A line far wider than 330 units with no spacing array shows its far end.
        {"8-bit long line", kExtTextOutA, ExtText({{10, 30}, 0, {}, kLong, {}}, false),
         QRect(560, 30, 140, 30), QRect(0, 0, 800, 25)},
        {"16-bit long line", kExtTextOutW, ExtText({{10, 30}, kNoRect, {}, kLong, {}}, true),
         QRect(560, 30, 140, 30), QRect(0, 0, 800, 25)},
        // Advances of 20 units: six letters end before x = 10 + 6 * 20.
        {"spacing array", kExtTextOutW, ExtText({{10, 30}, 0, {}, "HHHHHH", kTwenty}, true),
         QRect(110, 30, 20, 30), QRect(135, 0, 665, 100)},
        // Clipped to x < 50; unclipped the same rectangle changes nothing.
        {"clipped", kExtTextOutW,
         ExtText({{10, 30}, kClipped, QRect(0, 0, 50, 100), "HHHHHH", kTwenty}, true),
         QRect(10, 30, 40, 30), QRect(50, 0, 750, 100)},
        {"rectangle not clipping", kExtTextOutW,
         ExtText({{10, 30}, 0, QRect(0, 0, 50, 100), "HHHHHH", kTwenty}, true),
         QRect(110, 30, 20, 30), QRect(135, 0, 665, 100)},
        // Two strings, each with its own spacing; the second one clipped to x < 330.
        {"poly 8-bit", kPolyTextOutA,
         PolyText({{{10, 5}, 0, {}, "HHHHHH", kTwenty},
                   {{300, 55}, kClipped, QRect(0, 50, 330, 50), "HHHHHH", kTwenty}},
                  false),
         QRect(110, 5, 20, 30), QRect(135, 0, 165, 100)},
        {"poly 8-bit second string", kPolyTextOutA,
         PolyText({{{10, 5}, 0, {}, "HHHHHH", kTwenty},
                   {{300, 55}, kClipped, QRect(0, 50, 330, 50), "HHHHHH", kTwenty}},
                  false),
         QRect(300, 55, 30, 30), QRect(330, 0, 470, 100)},
        {"poly 16-bit", kPolyTextOutW,
         PolyText({{{10, 5}, kNoRect, {}, "HH", {20, 20}}, {{400, 55}, 0, {}, "HH", {20, 20}}},
                  true),
         QRect(400, 55, 40, 30), QRect(50, 0, 340, 100)},
        {"small 16-bit", kSmallTextOut, SmallText({{200, 30}, kNoRect, {}, "HHH", {}}),
         QRect(200, 30, 40, 30), QRect(0, 0, 195, 100)},
        {"small 8-bit clipped", kSmallTextOut,
         SmallText({{200, 30}, kSmallChars | kClipped, QRect(0, 0, 215, 100), kLong, {}}),
         QRect(200, 30, 15, 30), QRect(216, 0, 584, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEmfWriter w(800, 100);
        w.Raw(kCreateFont, FontRecord(u"Arial")).Record(kSelectObject, {1});
        w.Record(kSetBkMode, {1}).Raw(c.Type, c.Payload);
        QImage image = Render(*Emf(w), 800, 100);
        EXPECT_GT(Count(image, c.Ink, kBlack), 20);
        EXPECT_EQ(Count(image, c.Blank, kBlack), 0);
    }
}

// ETO_OPAQUE paints its rectangle in the background colour whatever the background mode.
TEST(MetafileText, OpaqueRectangleIsPaintedInTransparentMode) {
    TEmfWriter w(800, 100);
    w.Raw(kCreateFont, FontRecord(u"Arial")).Record(kSelectObject, {1});
    w.Record(kSetBkColor, {Rgb(0, 255, 0)}).Record(kSetBkMode, {1});
    w.Raw(kExtTextOutW, ExtText({{110, 30}, kOpaque, QRect(100, 20, 200, 60), "HH", {}}, true));
    QImage image = Render(*Emf(w), 800, 100);
    EXPECT_EQ(Count(image, QRect(100, 20, 200, 60), kWhite), 0);
    EXPECT_GT(Count(image, QRect(100, 20, 200, 60), kGreen), 10000);
    EXPECT_EQ(Count(image, QRect(0, 0, 800, 19), kGreen), 0);
    EXPECT_EQ(Count(image, QRect(301, 0, 499, 100), kGreen), 0);
}

// A Windows metafile's text gets a box in the background colour only when the mode in
// force at the text record is opaque: the last one set, with saved states restored. A fill
// drawn in opaque mode before the text does not carry its mode over to the text.
TEST(MetafileText, WindowsTextBoxFollowsTheModeInForceAtTheRecord) {
    enum TStep { kTransparent = 1, kOpaqueMode = 2, kFill, kSave, kRestore };
    const struct {
        std::vector<int> Steps;
        bool Box;
    } cases[] = {
        {{kOpaqueMode, kFill, kTransparent}, false},
        {{kTransparent, kFill, kOpaqueMode}, true},
        {{kOpaqueMode, kFill, kSave, kTransparent, kRestore}, true},
        {{kTransparent, kSave, kOpaqueMode, kFill, kRestore}, false},
        {{kOpaqueMode, kSave, kTransparent, kSave, kOpaqueMode, kRestore}, false},
    };
    for (const auto& c : cases) {
        TWmfWriter wmf(0, 0, 300, 120, 96);
        wmf.Record(0x0201, {std::int16_t(0xFF00), 0}); // green background
        std::vector<std::uint8_t> font;
        for (int v : {-40, 0, 0, 0, 400})
            Put16(font, v);
        font.insert(font.end(), {0, 0, 0, 0, 0, 0, 0, 0});
        for (char ch : std::string("Arial"))
            font.push_back(std::uint8_t(ch));
        font.resize(50, 0);
        wmf.Raw(0x02FB, font).Record(0x012D, {0});
        // A red brush and the null pen, for the fill at the bottom right.
        wmf.Record(0x02FC, {0, 255, 0, 0}).Record(0x012D, {1});
        wmf.Record(0x02FA, {5, 0, 0, 0, 0}).Record(0x012D, {2});
        std::string trace;
        for (int step : c.Steps) {
            trace += std::to_string(step) + " ";
            if (step == kTransparent || step == kOpaqueMode)
                wmf.Record(0x0102, {std::int16_t(step), 0});
            else if (step == kFill)
                wmf.Record(0x041B, {100, 300, 80, 200});
            else if (step == kSave)
                wmf.Record(0x001E, {});
            else
                wmf.Record(0x0127, {-1});
        }
        SCOPED_TRACE(trace);
        // "Hello" with its own advances, and again without.
        wmf.Record(0x0A32, {10, 10, 5, 0, 'H' | 'e' << 8, 'l' | 'l' << 8, 'o', 22, 22, 22, 22, 22});
        wmf.Record(0x0521, {5, 'H' | 'e' << 8, 'l' | 'l' << 8, 'o', 62, 10});
        QImage image = Render(*Wmf(wmf), 300, 120);
        EXPECT_EQ(Count(image, QRect(0, 0, 300, 50), kGreen) > 100, c.Box) << "spaced text";
        EXPECT_EQ(Count(image, QRect(0, 60, 195, 60), kGreen) > 100, c.Box) << "plain text";
    }
}

// A requested width scales the glyphs against the face's average character width:
// Arial's is 904/2048 of the em, 18 units at 40; asking for it changes nothing.
TEST(MetafileText, RequestedWidthIsAScaleOfTheAverageCharacterWidth) {
    auto inkWidth = [](int width) {
        TWmfWriter wmf(0, 0, 600, 60, 96);
        std::vector<std::uint8_t> font;
        for (int v : {-40, width, 0, 0, 400})
            Put16(font, v);
        font.insert(font.end(), {0, 0, 0, 0, 0, 0, 0, 0});
        for (char ch : std::string("Arial"))
            font.push_back(std::uint8_t(ch));
        font.resize(50, 0);
        wmf.Raw(0x02FB, font).Record(0x012D, {0}).Record(0x0102, {1, 0});
        wmf.Record(0x0521, {10, 'm' | 'i' << 8, 'n' | 'i' << 8, 'm' | 'u' << 8, 'm' | 'w' << 8,
                            'a' | 'x' << 8, 10, 10});
        const auto [first, last] = InkColumns(Render(*Wmf(wmf), 600, 60), 0, 59);
        return last - first;
    };
    const int natural = inkWidth(0);
    ASSERT_GT(natural, 100);
    EXPECT_NEAR(inkWidth(18), natural, natural * 0.04);
    EXPECT_NEAR(inkWidth(36), 2 * natural, natural * 0.08);
    EXPECT_NEAR(inkWidth(9), natural / 2, natural * 0.04);
}

// Shapes sharing an edge leave no seam, and an oblique edge is smooth: pixels it crosses
// take levels between the fill and the background.
TEST(MetafileText, EdgesAreSmoothAndSharedEdgesLeaveNoSeam) {
    TEmfWriter w(100, 100);
    Paint(w, Rgb(255, 0, 0));
    auto triangle = [&](std::initializer_list<int> xy) {
        w.Raw(kPolygon16, Polygon16({0, 0, 100, 100}, xy));
    };
    // Two triangles sharing the diagonal of the upper half, and the lower half left empty:
    // the edge from (0, 100) to (100, 50) is oblique and free.
    triangle({0, 0, 100, 0, 0, 100});
    triangle({100, 0, 100, 50, 0, 100});
    QImage image = Render(*Emf(w), 137, 137);
    // Along the shared diagonal, pure red.
    for (int x = 4; x < 64; ++x)
        ASSERT_EQ(image.pixelColor(x, 136 - x), kRed) << x;
    // Across the free edge, from red above it to white below it through levels between.
    int between = 0;
    for (int x = 10; x < 127; ++x) {
        const double edge = 137 - x * 68.5 / 137; // y of the edge at this column
        EXPECT_EQ(image.pixelColor(x, int(edge) - 3), kRed) << x;
        EXPECT_EQ(image.pixelColor(x, int(edge) + 3), kWhite) << x;
        for (int y = int(edge) - 2; y <= int(edge) + 2; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() == 255 && c.green() > 20 && c.green() < 235 && c.green() == c.blue())
                ++between;
        }
    }
    EXPECT_GT(between, 100);
}
