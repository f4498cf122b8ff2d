// SPDX-License-Identifier: GPL-2.0-or-later
// Playback of small metafiles written record by record: sizes, shapes, mapping, clipping,
// paths, bitmaps and text land where Windows puts them.
#include <gtest/gtest.h>

#include <cstring>

#include <QPainter>

#include "MetafileTestSupport.h"
#include "graphics/Metafile.h"

TEST(MetafileSize, EnhancedIsTheFrameOnANinetySixDpiScreen) {
    struct {
        int frame[4], device[4];
        int width, height;
    } cases[] = {
        {{0, 0, 16256, 17768}, {2560, 1067, 878, 366}, 614, 672}, // rounded as MulDiv does
        {{0, 0, 1446, 1420}, {1024, 768, 270, 203}, 55, 54},      // whatever the reference device
        {{0, -20999, 29699, 0},
         {10205, 13181, 216, 279},
         1122,
         794},                                          // above the origin; 1200 dpi device
        {{0, 0, 0, 0}, {1024, 768, 320, 240}, 100, 50}, // no frame: the bounds
    };
    for (const auto& c : cases) {
        // The bounds are 100 by 50 in every case, so the first three sizes can only come from the
        // frame; the last case has an empty frame and falls back to these numbers.
        TEmfWriter w(100, 50);
        // The frame is in hundredths of a millimetre: 16256 * 96 / 2540 is 614.4, hence 614, and
        // 17768 gives 671.6, hence 672. The device's pixels and millimetres vary between the cases
        // without entering that sum.
        w.Frame(c.frame[0], c.frame[1], c.frame[2], c.frame[3])
            .Device(c.device[0], c.device[1], c.device[2], c.device[3]);
        Paint(w, Rgb(255, 0, 0)).Record(kRectangle, {0, 0, 10, 10});
        auto mf = Emf(w);
        EXPECT_EQ(mf->Width(), c.width) << c.frame[2];
        EXPECT_EQ(mf->Height(), c.height) << c.frame[3];
        EXPECT_TRUE(mf->IsMetafile());
        EXPECT_TRUE(mf->Enhanced());
    }
}

TEST(MetafileSize, WindowsIsThePlaceableBoxOnANinetySixDpiScreenOrElseTheWindow) {
    // The box is 1764 by 1647 units at 1000 to the inch: 1764 * 96 / 1000 is 169.3 and 1647 * 96 /
    // 1000 is 158.1.
    auto placed = Wmf(TWmfWriter(-1082, 714, 682, 2361, 1000).Record(0x041B, {100, 100, 0, 0}));
    EXPECT_EQ(placed->Width(), 169);
    EXPECT_EQ(placed->Height(), 158);
    EXPECT_FALSE(placed->Enhanced());

    // Windows metafile records store their parameters last first, so the window extent {200, 300}
    // is 200 high and 300 wide. The origin does not change the size.
    auto windowed = Wmf(TWmfWriter(0, 0, 0, 0, 0)
                            .Record(0x020B, {-50, 40})
                            .Record(0x020C, {200, 300})
                            .Record(0x041B, {1, 1, 0, 0}));
    EXPECT_EQ(windowed->Width(), 300);
    EXPECT_EQ(windowed->Height(), 200);

    // Neither box nor window: the extent of what it draws, one logical unit a pixel.
    auto measured = Wmf(TWmfWriter(0, 0, 0, 0, 0)
                            .Record(0x02FA, {5, 0, 0, 0, 0}) // a null pen
                            .Record(0x012D, {0})
                            .Record(0x041B, {70, 110, 20, 10}));
    // The rectangle runs from 10 to 110 across and from 20 to 70 down; the null pen adds no
    // outline to that extent.
    EXPECT_EQ(measured->Width(), 100);
    EXPECT_EQ(measured->Height(), 50);
}

TEST(MetafilePlayback, FillsShapesWhereTheRecordsPutThemAndScalesWhenStretched) {
    TEmfWriter w(100, 100);
    Paint(w, Rgb(255, 0, 0)).Record(kRectangle, {10, 10, 50, 50});
    Paint(w, Rgb(0, 0, 255), 2).Record(kEllipse, {60, 60, 90, 90});
    auto mf = Emf(w);
    ASSERT_EQ(mf->Width(), 100);

    QImage own = Render(*mf, 100, 100);
    EXPECT_TRUE(Near(own.pixelColor(30, 30), kRed));
    EXPECT_TRUE(Near(own.pixelColor(75, 75), kBlue));
    EXPECT_TRUE(Near(own.pixelColor(5, 5), kWhite));
    // This point lies in the gap between the rectangle's right edge at 50 and the ellipse's left
    // edge at 60.
    EXPECT_TRUE(Near(own.pixelColor(55, 30), kWhite));

    QImage twice = Render(*mf, 200, 200);
    EXPECT_TRUE(Near(twice.pixelColor(60, 60), kRed));
    // At double size the rectangle ends at 100, so this point near its corner is red only if the
    // far edge was scaled too.
    EXPECT_TRUE(Near(twice.pixelColor(96, 96), kRed));
    EXPECT_TRUE(Near(twice.pixelColor(150, 150), kBlue));
    EXPECT_TRUE(Near(twice.pixelColor(110, 60), kWhite));

    // Into a rectangle of a larger picture: moved there, and nothing outside it.
    QImage canvas(200, 200, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the check for white outside the target needs a known
    // background.
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        mf->StretchDraw(painter, QRect(50, 50, 50, 50));
    }
    // Halved and moved by 50, the rectangle covers 55 to 75 and the ellipse 80 to 95. The point
    // (30, 30) would be red if the picture were drawn at its own place and size.
    EXPECT_TRUE(Near(canvas.pixelColor(65, 65), kRed));
    EXPECT_TRUE(Near(canvas.pixelColor(87, 87), kBlue));
    EXPECT_TRUE(Near(canvas.pixelColor(30, 30), kWhite));
}

TEST(MetafilePlayback, MapsLogicalUnitsThroughWindowViewportAndWorldTransform) {
    TEmfWriter w(100, 100);
    // Mode 8 is the anisotropic one. It has to be set first, because the fixed modes ignore window
    // and viewport extents. Here 1000 logical units span 100 pixels, ten to a pixel.
    w.Record(kSetMapMode, {8})
        .Record(kSetWindowExt, {1000, 1000})
        .Record(kSetViewportExt, {100, 100});
    Paint(w, Rgb(255, 0, 0)).Record(kRectangle, {100, 100, 500, 500}); // device 10..50
    auto scaled = Render(*Emf(w), 100, 100);
    EXPECT_TRUE(Near(scaled.pixelColor(30, 30), kRed));
    EXPECT_TRUE(Near(scaled.pixelColor(60, 60), kWhite));

    // Tenths of a millimetre with y upwards: 96 dpi makes 10 mm about 38 pixels.
    TEmfWriter metric(100, 100);
    metric.Record(kSetMapMode, {2});
    // With y pointing upwards, the part below the origin has negative y, so a bottom of -100 lands
    // about 38 pixels down the picture.
    Paint(metric, Rgb(0, 0, 255)).Record(kRectangle, {0, 0, 100, -100});
    auto lometric = Render(*Emf(metric), 100, 100);
    EXPECT_TRUE(Near(lometric.pixelColor(18, 18), kBlue));
    EXPECT_TRUE(Near(lometric.pixelColor(45, 18), kWhite));

    TEmfWriter world(100, 100);
    // The order is m11, m12, m21, m22, dx, dy, with each float passed as its bit pattern because
    // records take integers. A point x goes to 0.5 * x + 50, so 80 lands on 90.
    world.Record(kSetWorldTransform, {FloatBits(0.5f), 0, 0, FloatBits(0.5f), FloatBits(50), 0});
    Paint(world, Rgb(255, 0, 0)).Record(kRectangle, {0, 0, 80, 80}); // device 50..90, 0..40
    auto moved = Render(*Emf(world), 100, 100);
    EXPECT_TRUE(Near(moved.pixelColor(70, 20), kRed));
    EXPECT_TRUE(Near(moved.pixelColor(20, 20), kWhite));
    EXPECT_TRUE(Near(moved.pixelColor(70, 60), kWhite));
}

TEST(MetafilePlayback, ClipsAndRestoresTheClipWithTheSavedState) {
    TEmfWriter w(100, 100);
    // The state is saved before any clipping, so the restore brings back the unclipped picture.
    w.Record(kSaveDC, {})
        .Record(kIntersectClipRect, {10, 10, 90, 90})
        .Record(kExcludeClipRect, {40, 40, 60, 60});
    Paint(w, Rgb(255, 0, 0)).Record(kRectangle, {0, 0, 100, 100});
    // A negative number counts back from the latest save: -1 is the one made above.
    w.Record(kRestoreDC, {-1});
    // The restore also undoes the selection of brush and pen, so Paint selects both anew. This
    // rectangle lies wholly outside the old clip at 10 and shows only if that clip is gone.
    Paint(w, Rgb(0, 0, 255), 2).Record(kRectangle, {0, 0, 8, 8});
    auto image = Render(*Emf(w), 100, 100);
    EXPECT_TRUE(Near(image.pixelColor(20, 20), kRed));
    EXPECT_TRUE(Near(image.pixelColor(50, 50), kWhite)); // excluded
    EXPECT_TRUE(Near(image.pixelColor(95, 50), kWhite)); // outside the intersection
    EXPECT_TRUE(Near(image.pixelColor(4, 4), kBlue));    // drawn after the restore
}

TEST(MetafilePlayback, FillsRecordedPathsAndClipsToThem) {
    TEmfWriter w(100, 100);
    Paint(w, Rgb(255, 0, 0));
    w.Record(kBeginPath, {})
        .Raw(kPolygon16, Polygon16({0, 0, 99, 99}, {10, 10, 90, 10, 10, 90}))
        .Record(kEndPath, {})
        .Record(kFillPath, {0, 0, 99, 99});
    auto filled = Render(*Emf(w), 100, 100);
    EXPECT_TRUE(Near(filled.pixelColor(25, 25), kRed));
    EXPECT_TRUE(Near(filled.pixelColor(75, 75), kWhite));

    TEmfWriter c(100, 100);
    c.Record(kBeginPath, {})
        .Record(kEllipse, {20, 20, 80, 80})
        .Record(kEndPath, {})
        .Record(kSelectClipPath, {5});
    Paint(c, Rgb(0, 0, 255)).Record(kRectangle, {0, 0, 100, 100});
    auto clipped = Render(*Emf(c), 100, 100);
    EXPECT_TRUE(Near(clipped.pixelColor(50, 50), kBlue));
    EXPECT_TRUE(Near(clipped.pixelColor(22, 22), kWhite)); // inside the box, outside the ellipse
}

TEST(MetafilePlayback, StretchesBitmapsWithTheirRowsInOrder) {
    // Top row red, green; bottom row blue, yellow (stored bottom row first).
    std::vector<std::uint8_t> bits;
    std::vector<std::uint8_t> info =
        Dib24(2, 2, {kRed, QColor(0, 255, 0), kBlue, QColor(255, 255, 0)}, &bits);
    std::vector<std::uint8_t> rec;
    for (int v : {0, 0, 99, 99, 0, 0, 0, 0, 2, 2})
        Put32(rec, v); // bounds, dest, source, source size
    // Offsets count from the start of the record: 8 bytes of type and size, then 18 values of 4
    // bytes, make 80. Adding or removing a value in the two lists changes this number.
    std::uint32_t offInfo = 80, offBits = offInfo + std::uint32_t(info.size());
    // The casts give the list a single element type. After the offsets and sizes come the colour
    // usage, the plain copy operation and the destination size of 100 by 100.
    for (std::int64_t v : {std::int64_t(offInfo), std::int64_t(info.size()), std::int64_t(offBits),
                           std::int64_t(bits.size()), std::int64_t(0), std::int64_t(0x00CC0020),
                           std::int64_t(100), std::int64_t(100)})
        Put32(rec, v);
    // The header goes first and the pixels straight after it, as offInfo and offBits promise.
    rec.insert(rec.end(), info.begin(), info.end());
    rec.insert(rec.end(), bits.begin(), bits.end());
    TEmfWriter w(100, 100);
    w.Raw(kStretchDIBits, rec);
    auto image = Render(*Emf(w), 100, 100);
    // Each source pixel covers 50 by 50; the samples sit at the centres, away from any blending
    // where the colours meet.
    EXPECT_TRUE(Near(image.pixelColor(25, 25), kRed));
    EXPECT_TRUE(Near(image.pixelColor(75, 25), QColor(0, 255, 0)));
    EXPECT_TRUE(Near(image.pixelColor(25, 75), kBlue));
    EXPECT_TRUE(Near(image.pixelColor(75, 75), QColor(255, 255, 0)));
}

TEST(MetafilePlayback, ReadsEightBitTextAsWindows1252AndSymbolTextAsItsSigns) {
    auto page = [](const std::u16string& face, int charSet, const std::vector<std::uint8_t>& text,
                   std::uint32_t kind) {
        TEmfWriter w(200, 100);
        // Background mode 1 is transparent, so only the glyphs themselves differ between pages.
        w.Raw(kCreateFont, FontRecord(face, charSet, face == u"Times New Roman" ? 0x12 : 0))
            .Record(kSelectObject, {1})
            .Record(kSetBkMode, {1});
        w.Raw(kind, text);
        return Render(*Emf(w), 200, 100);
    };
    constexpr std::uint32_t kExtTextOutA = 83;
    // The euro sign and e acute of the Windows code page, as UTF-16 would give them.
    QImage ansi = page(u"Arial", 0, AnsiTextRecord(20, 30, "\x80\xE9"), kExtTextOutA);
    QImage wide = page(u"Arial", 0, TextRecord(20, 30, u"\u20AC\u00E9"), kExtTextOutW);
    // The counterexample: byte 0x80 taken directly as U+0080 must look different, or the equality
    // above could hold merely because both pages lack the sign.
    QImage latin = page(u"Arial", 0, TextRecord(20, 30, u"\u0080\u00E9"), kExtTextOutW);
    EXPECT_EQ(ansi, wide);
    EXPECT_NE(ansi, latin);
    // In the Symbol font, a and D are alpha and Delta.
    QImage symbol = page(u"Symbol", 2, AnsiTextRecord(20, 30, "aD"), kExtTextOutA);
    QImage greek = page(u"Times New Roman", 0, TextRecord(20, 30, u"\u03B1\u0394"), kExtTextOutW);
    // Whole images are compared, so the signs must agree in position as well as in shape. The last
    // check rules out a match with plain letters.
    EXPECT_EQ(symbol, greek);
    EXPECT_NE(symbol, page(u"Times New Roman", 0, TextRecord(20, 30, u"aD"), kExtTextOutW));
}

TEST(MetafilePlayback, DrawsTextInItsColourOnTheSideItsAlignmentNames) {
    auto page = [](int align, int x, int y) {
        std::vector<std::uint8_t> font = FontRecord(u"Arial");
        TEmfWriter w(200, 100);
        w.Raw(kCreateFont, font).Record(kSelectObject, {1}).Record(kSetTextColor, {Rgb(0, 0, 255)});
        w.Record(kSetBkMode, {1})
            .Record(kSetTextAlign, {align})
            .Raw(kExtTextOutW, TextRecord(x, y, u"HHHH"));
        return Render(*Emf(w), 200, 100);
    };
    // Left and top at (100, 50): the text lies right of and below its reference point.
    QImage topLeft = page(0, 100, 50);
    // The areas that must stay empty stop two pixels short of the reference point, which leaves
    // room for antialiased edges; the threshold of 50 shows that text was really drawn.
    EXPECT_GT(Count(topLeft, QRect(100, 50, 100, 40), kBlue), 50);
    EXPECT_EQ(Count(topLeft, QRect(0, 0, 98, 100), kBlue), 0);
    EXPECT_EQ(Count(topLeft, QRect(0, 0, 200, 48), kBlue), 0);
    // Right and bottom: left of it and above.
    QImage bottomRight = page(2 | 8, 100, 50);
    EXPECT_GT(Count(bottomRight, QRect(0, 10, 100, 40), kBlue), 50);
    EXPECT_EQ(Count(bottomRight, QRect(102, 0, 98, 100), kBlue), 0);
    EXPECT_EQ(Count(bottomRight, QRect(0, 52, 200, 48), kBlue), 0);
}

TEST(MetafilePlayback, WindowsMetafileMapsItsWindowOntoThePicture) {
    // An upward y axis: the window starts at y = 1000 at the top.
    TWmfWriter w(0, 0, 1000, 1000, 1000);
    // Origin and extent are stored y first. The negative height turns the axis, so y = 1000 maps
    // to pixel row 0 and y = 500 to row 48.
    w.Record(0x020B, {1000, 0}).Record(0x020C, {-1000, 1000});
    // Creating an object names no slot: it takes the lowest free one, so the brush is 0 and the
    // pen 1. Swapping these two lines would swap the numbers to select.
    w.Record(0x02FC, {0, 0x00FF, 0, 0}).Record(0x012D, {0}); // red brush
    w.Record(0x02FA, {5, 0, 0, 0, 0}).Record(0x012D, {1});   // null pen
    w.Record(0x041B, {500, 500, 1000, 0});                   // bottom, right, top, left
    auto mf = Wmf(w);
    ASSERT_EQ(mf->Width(), 96);
    QImage image = Render(*mf, 96, 96);
    EXPECT_TRUE(Near(image.pixelColor(24, 24), kRed));
    EXPECT_TRUE(Near(image.pixelColor(72, 72), kWhite));
    EXPECT_TRUE(Near(image.pixelColor(72, 24), kWhite));
}

TEST(MetafilePlayback, SkipsRecordsItDoesNotDrawAndDamagedOnes) {
    TEmfWriter w(100, 100);
    w.Record(kComment, {8, 0x2B464D45, 1}).Record(200, {1, 2, 3});
    // A bitmap far too large for its bytes and a polygon claiming more points than it has.
    std::vector<std::uint8_t> dib;
    // The record declares a source of 30000 by 30000 with zero bytes of pixels.
    for (int v : {0, 0, 99, 99, 0, 0, 0, 0, 30000, 30000, 80, 40, 120, 0, 0, 0x00CC0020, 100, 100})
        Put32(dib, v);
    for (int v : {40, 30000, 30000})
        Put32(dib, v);
    // One plane in the low half and 24 bits per pixel in the high half; with the six zeros that
    // follow, the header reaches the 40 bytes it declares.
    Put32(dib, 0x00180001);
    for (int i = 0; i < 6; ++i)
        Put32(dib, 0);
    w.Raw(kStretchDIBits, dib);
    // The count claims a thousand million points where a single one, (10, 10), follows.
    w.Record(kPolygon16, {0, 0, 99, 99, 1000000000, 0x000A000A});
    // Drawn after the damaged records, so red in the middle proves that playback went on past
    // them.
    Paint(w, Rgb(255, 0, 0)).Record(kRectangle, {10, 10, 90, 90});
    auto image = Render(*Emf(w), 100, 100);
    EXPECT_TRUE(Near(image.pixelColor(50, 50), kRed));
}

TEST(MetafilePlayback, StopsWhenThePaintedAreaPassesItsBudget) {
    // Far more full-picture fills than any real picture makes: playback ends before the last
    // one, whose colour then never shows.
    TEmfWriter w(10, 10);
    Paint(w, Rgb(255, 0, 0));
    // Each fill covers 100 pixels at the picture's own size, 20 million in all.
    for (int i = 0; i < 200000; ++i)
        w.Record(kRectangle, {0, 0, 10, 10});
    Paint(w, Rgb(0, 0, 255), 2).Record(kRectangle, {0, 0, 10, 10});
    auto image = Render(*Emf(w), 10, 10);
    // Blue here would mean that playback reached the end, and white that it drew nothing.
    EXPECT_TRUE(Near(image.pixelColor(5, 5), kRed));
}
