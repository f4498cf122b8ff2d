// SPDX-License-Identifier: GPL-2.0-or-later
// Metafiles drawn as their authors drew them: playback past records it cannot check, the
// background mode for text, hatches and dashes, the metric-compatible fonts for Windows
// font names, pattern brushes, and fills without seams.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainter>

#include "MetafileTestSupport.h"
#include "graphics/Metafile.h"
#include "graphics/metafile/Fonts.h"

namespace {

// A red/blue checker of 8 x 8 pixels.
std::vector<QColor> Checker() {
    std::vector<QColor> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.push_back((x + y) % 2 ? kBlue : kRed);
    return pixels;
}

} // namespace

TEST(MetafileFidelity, PlaybackGoesOnPastRecordsThatCannotBeChecked) {
    // A text justification record of 16 bytes, which libUEMF's size check rejects, then
    // ten rectangles in a row.
    TEmfWriter w(200, 20);
    Paint(w, Rgb(255, 0, 0));
    w.Record(kSetTextJustification, {0, 0});
    for (int i = 0; i < 10; ++i)
        w.Record(kRectangle, {20 * i, 0, 20 * i + 15, 15});
    QImage image = Render(*Emf(w), 200, 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(Near(image.pixelColor(20 * i + 7, 7), kRed)) << "rectangle " << i;
}

TEST(MetafileFidelity, PicturesOfEmfPlusRecordsOnlyAreRefusedAsSuch) {
    TEmfWriter w(100, 100);
    // EMF+ header and end-of-file records in comments, as such files hold them.
    w.Record(kComment, {28, 0x2B464D45, 0x00014001, 28, 16, std::int32_t(0xDBC01002u), 1, 96})
        .Record(kComment, {16, 0x2B464D45, 0x00004002, 12, 0});
    std::vector<std::uint8_t> bytes = w.Bytes();
    try {
        TMetafile::ReadEnhanced(bytes.data(), bytes.size());
        ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Métafichier non pris en charge : son dessin n'est fait que "
                               "d'enregistrements EMF+, que Lumivel ne lit pas");
    }
}

// Text, hatched brushes and dashed pens paint their background in the background colour
// when the mode is opaque, and leave it alone when it is transparent.
TEST(MetafileFidelity, TextHatchesAndDashesFollowTheBackgroundMode) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "transparent" : "opaque");
        // Only the presence of green is compared, as the number of pixels depends on the font and
        // on how dashes and hatches are laid out.
        const int expected = mode == 2 ? 1 : 0; // green pixels: some, or none

        // Windows metafile text.
        TWmfWriter wmf(0, 0, 300, 100, 96);
        // A colour takes two words in a Windows metafile, the low one first: 0xFF00 and 0 make
        // 0x0000FF00, which is green.
        wmf.Record(0x0201, {std::int16_t(0xFF00), 0})
            .Record(0x0102, {std::int16_t(mode)}); // green background
        std::vector<std::uint8_t> font;
        // Five words of two bytes and eight single bytes come before the face name, 18 bytes in
        // all. With the 32 bytes kept for the name this makes 50, and the resize below fills the
        // rest of the name with zeros.
        for (int v : {-40, 0, 0, 0, 400})
            Put16(font, v);
        font.insert(font.end(), {0, 0, 0, 0, 0, 0, 0, 0});
        for (char c : std::string("Arial"))
            font.push_back(std::uint8_t(c));
        font.resize(50, 0);
        wmf.Raw(0x02FB, font).Record(0x012D, {0});
        // The text is packed two characters to a word, the first in the low byte; the odd fifth
        // letter leaves a zero byte as padding. The position follows the text.
        wmf.Record(0x0521, {5, 'H' | 'e' << 8, 'l' | 'l' << 8, 'o', 10, 10});
        EXPECT_EQ(Count(Render(*Wmf(wmf), 300, 100), QRect(0, 0, 300, 100), kGreen) > 0, expected)
            << "WMF text";

        // Enhanced metafile text.
        TEmfWriter text(200, 100);
        text.Raw(kCreateFont, FontRecord(u"Arial")).Record(kSelectObject, {1});
        text.Record(kSetBkColor, {Rgb(0, 255, 0)})
            .Record(kSetBkMode, {mode})
            .Raw(kExtTextOutW, TextRecord(20, 30, u"Hello"));
        EXPECT_EQ(Count(Render(*Emf(text), 200, 100), QRect(0, 0, 200, 100), kGreen) > 0, expected)
            << "EMF text";

        // A red horizontal hatch.
        TEmfWriter hatch(100, 100);
        hatch.Record(kCreateBrush, {1, 2, Rgb(255, 0, 0), 0})
            .Record(kSelectObject, {1})
            .Record(kSelectObject, {kNullPen});
        hatch.Record(kSetBkColor, {Rgb(0, 255, 0)})
            .Record(kSetBkMode, {mode})
            .Record(kRectangle, {10, 10, 90, 90});
        QImage hatched = Render(*Emf(hatch), 100, 100);
        // Red has to appear in both modes. Without this check a hatch that was not drawn at all
        // would pass the transparent case.
        EXPECT_GT(Count(hatched, QRect(20, 20, 60, 60), kRed), 0);
        EXPECT_EQ(Count(hatched, QRect(20, 20, 60, 60), kGreen) > 0, expected) << "hatch";

        // A red dashed pen of one pixel.
        TEmfWriter dash(100, 100);
        dash.Record(kCreatePen, {1, 1, 0, 0, Rgb(255, 0, 0)}).Record(kSelectObject, {1});
        dash.Record(kSetBkColor, {Rgb(0, 255, 0)})
            .Record(kSetBkMode, {mode})
            .Record(kMoveTo, {5, 50})
            .Record(kLineTo, {95, 50});
        QImage dashed = Render(*Emf(dash), 100, 100);
        // Three rows around y = 50 are searched, so the line may land one row higher or lower.
        EXPECT_GT(Count(dashed, QRect(0, 49, 100, 3), kRed), 0);
        EXPECT_EQ(Count(dashed, QRect(0, 49, 100, 3), kGreen) > 0, expected) << "dashes";
    }
}

TEST(MetafileFidelity, WindowsFontNamesGetTheirMetricCompatibleFamilies) {
    const struct {
        const char* Face;
        int PitchAndFamily;
        const char* Family;
    } cases[] = {
        {"Arial", 0, "Liberation Sans"},     {"arial", 0, "Liberation Sans"},
        {"Helvetica", 0, "Liberation Sans"}, {"Times New Roman", 0, "Liberation Serif"},
        {"Times", 0, "Liberation Serif"},    {"Courier New", 0, "Liberation Mono"},
        {"Courier", 0, "Liberation Mono"},   {"MS Sans Serif", 0, "Liberation Sans"},
        {"", 0x12, "Liberation Serif"},      {"", 0x31, "Liberation Mono"},
        {"", 0, "Liberation Sans"},
    };
    for (const auto& c : cases) {
        metafile::TMfFont font;
        font.Face = QString::fromLatin1(c.Face);
        font.PitchAndFamily = c.PitchAndFamily;
        // QFontInfo tells which font was really found, not which was asked for, so the Liberation
        // fonts have to be installed for this to hold.
        EXPECT_EQ(QFontInfo(metafile::MetafileFont(font, 20)).family().toStdString(), c.Family)
            << c.Face;
    }
}

TEST(MetafileFidelity, PatternBrushesFillWithTheirPattern) {
    std::vector<std::uint8_t> bits;
    const std::vector<std::uint8_t> info = Dib24(8, 8, Checker(), &bits);
    std::vector<std::uint8_t> brush;
    // Offsets count from the start of the record: 8 bytes of type and size and six numbers of 4
    // bytes put the header at 32, with the bits directly behind it.
    for (std::int64_t v :
         {std::int64_t(1), std::int64_t(0), std::int64_t(32), std::int64_t(info.size()),
          std::int64_t(32 + info.size()), std::int64_t(bits.size())})
        Put32(brush, v); // slot, colour usage, offsets and sizes of the header and bits
    brush.insert(brush.end(), info.begin(), info.end());
    brush.insert(brush.end(), bits.begin(), bits.end());

    TEmfWriter emf(100, 100);
    emf.Raw(kCreateDibPatternBrush, brush)
        .Record(kSelectObject, {1})
        .Record(kSelectObject, {kNullPen});
    emf.Record(kRectangle, {10, 10, 90, 90});
    QImage enhanced = Render(*Emf(emf), 100, 100);
    // The area holds 60 * 60 = 3600 pixels, about 1800 of each colour. Asking for more than 1000
    // leaves room for edges but rules out a solid fill.
    EXPECT_GT(Count(enhanced, QRect(20, 20, 60, 60), kRed), 1000);
    EXPECT_GT(Count(enhanced, QRect(20, 20, 60, 60), kBlue), 1000);

    // Windows metafiles: BS_DIBPATTERN, and BS_PATTERN, whose bitmap is a DIB too.
    for (std::int32_t style : {5, 3}) {
        SCOPED_TRACE(style);
        TWmfWriter wmf(0, 0, 100, 100, 96);
        std::vector<std::uint8_t> packed;
        Put16(packed, style);
        Put16(packed, 0); // RGB colours
        packed.insert(packed.end(), info.begin(), info.end());
        packed.insert(packed.end(), bits.begin(), bits.end());
        // Windows metafile objects get their slots in the order of creation: the brush is 0 and
        // the empty pen after it is 1.
        wmf.Raw(0x0142, packed)
            .Record(0x012D, {0})
            .Record(0x02FA, {5, 0, 0, 0, 0})
            .Record(0x012D, {1});
        // The sides come in reverse order here: bottom, right, top, left.
        wmf.Record(0x041B, {90, 90, 10, 10});
        QImage windows = Render(*Wmf(wmf), 100, 100);
        EXPECT_GT(Count(windows, QRect(20, 20, 60, 60), kRed), 1000);
        EXPECT_GT(Count(windows, QRect(20, 20, 60, 60), kBlue), 1000);
    }
}

TEST(MetafileFidelity, AdjacentFillsLeaveNoSeam) {
    // Two red triangles sharing a diagonal, drawn at a scale that puts the diagonal across
    // pixels.
    TEmfWriter w(100, 100);
    Paint(w, Rgb(255, 0, 0));
    auto triangle = [&](std::initializer_list<int> xy) {
        w.Raw(kPolygon16, Polygon16({0, 0, 100, 100}, xy));
    };
    triangle({0, 0, 100, 0, 0, 100});
    triangle({100, 0, 100, 100, 0, 100});
    QImage image = Render(*Emf(w), 137, 137);
    EXPECT_EQ(Count(image, QRect(4, 4, 128, 128), kRed), 128 * 128);
    for (int i = 4; i < 132; ++i)
        ASSERT_EQ(image.pixelColor(i, 136 - i), kRed) << i;
}
