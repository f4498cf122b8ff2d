// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "BatchTestSupport.h"
#include "TestApplication.h"
#include "graphics/PictureFormats.h"

TEST(ThumbnailGeometry, LongSideFillsTheFrameAndTheShortSideIsTruncated) {
    struct TCase {
        int Width, Height;
        TThumbnailGeometry Expected;
    };
    // Left, top, width and height in a square of 67, whose frame takes one pixel on each side and
    // leaves 65. For 1000 x 500 the short side is Trunc(67 x 0.5) - 2 = 31, and the top is (67 -
    // 31) / 2 = 18.
    const TCase cases[] = {
        {1000, 500, {1, 18, 65, 31}}, {500, 1000, {18, 1, 31, 65}},
        {800, 800, {1, 1, 65, 65}},   {4032, 3024, {1, 9, 65, 48}}, // Trunc(67 x 0.75) - 2 = 48
        {10000, 20, {1, 33, 65, 1}},                                // under one pixel: a line
        {3, 9000, {33, 1, 1, 65}},
    };
    for (const TCase& c : cases) {
        const TThumbnailGeometry g = ThumbnailGeometry(c.Width, c.Height, 67);
        EXPECT_EQ(g.Left, c.Expected.Left) << c.Width << "x" << c.Height;
        EXPECT_EQ(g.Top, c.Expected.Top) << c.Width << "x" << c.Height;
        EXPECT_EQ(g.Width, c.Expected.Width) << c.Width << "x" << c.Height;
        EXPECT_EQ(g.Height, c.Expected.Height) << c.Width << "x" << c.Height;
    }
}

TEST(ThumbnailGrid, ColumnsComeFromTheClientWidth) {
    EXPECT_EQ(ThumbnailGrid(9, 308).Columns, 4);
    EXPECT_EQ(ThumbnailGrid(9, 308).Rows, 3);
    // Two thumbnails make two columns although four would fit: the columns never outnumber the
    // thumbnails in these cases.
    EXPECT_EQ(ThumbnailGrid(2, 308).Columns, 2);
    EXPECT_EQ(ThumbnailGrid(2, 308).Rows, 1);
    EXPECT_EQ(ThumbnailGrid(8, 308).Rows, 2);
    // Indexes start at 0, so with four columns 4 begins the second row and 8 the third. Rows are
    // 70 pixels apart: 3 + 70 = 73 and 3 + 140 = 143.
    EXPECT_EQ(ThumbnailPosition(ThumbnailGrid(9, 308), 4), QPoint(3, 73));
    EXPECT_EQ(ThumbnailPosition(ThumbnailGrid(9, 308), 8), QPoint(3, 143));
}

namespace {

// Where the thumbnail's pixels are of the picture's colour, as a rectangle.
QRect ColouredArea(const QImage& image, const QColor& colour) {
    // Starts null, and uniting a null rectangle with a pixel gives that pixel. The result is the
    // bounding box of the matching pixels, so a gap inside it does not show; with no match it
    // stays null.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) < 30 &&
                std::abs(p.green() - colour.green()) < 30 &&
                std::abs(p.blue() - colour.blue()) < 30)
                area = area.united(QRect(x, y, 1, 1));
        }
    return area;
}

} // namespace

TEST(MakeThumbnail, DrawsTheScaledPictureCentredInItsFrameForEveryReader) {
    TestApplication();
    RegisterStandardPictureFormats();
    TTempDir dir("thumbnail");
    const QColor background(94, 26, 31), frame(160, 160, 160), colour(40, 200, 90);
    struct TCase {
        const char* Name;
        int Width, Height;
        QRect Expected;
    };
    // The expected rectangles follow the geometry above, so the 40 x 20 picture fills the same
    // area as the 1000 x 500 one.
    const TCase cases[] = {
        {"wide.png", 1000, 500, {1, 18, 65, 31}},
        {"wide.jpg", 1000, 500, {1, 18, 65, 31}},
        {"tall.jpeg", 500, 1000, {18, 1, 31, 65}},
        {"square.png", 120, 120, {1, 1, 65, 65}},
        {"line.png", 4000, 20, {1, 33, 65, 1}},
        {"small.jpg", 40, 20, {1, 18, 65, 31}}, // enlarged, read whole
    };
    for (const TCase& c : cases) {
        WritePicture(dir / c.Name, c.Width, c.Height, colour);
        const TThumbnailPicture t = MakeThumbnail((dir / c.Name).string(), 67, background, frame);
        ASSERT_EQ(t.State, TThumbnailState::tsReady) << c.Name;
        ASSERT_EQ(t.Image.size(), QSize(67, 67));
        EXPECT_EQ(ColouredArea(t.Image, colour), c.Expected) << c.Name;
        EXPECT_EQ(t.Image.pixelColor(0, 0), frame) << c.Name;
        EXPECT_EQ(t.Image.pixelColor(66, 66), frame) << c.Name;
        EXPECT_EQ(t.Image.pixelColor(66, 0), frame) << c.Name;
    }
    // On a screen of twice the density: twice the pixels each way, drawn the same way, and
    // shown at the same size.
    const TThumbnailPicture dense =
        MakeThumbnail((dir / "wide.png").string(), 67, background, frame, 0, 2.0);
    ASSERT_EQ(dense.State, TThumbnailState::tsReady);
    EXPECT_EQ(dense.Image.size(), QSize(134, 134));
    EXPECT_EQ(dense.Image.devicePixelRatio(), 2.0);
    // The geometry is worked out afresh for 134 pixels, not doubled: the rule above gives 132 x
    // 65, where doubling 65 x 31 would give 130 x 62.
    const TThumbnailGeometry g = ThumbnailGeometry(1000, 500, 134);
    EXPECT_EQ(ColouredArea(dense.Image, colour), QRect(g.Left, g.Top, g.Width, g.Height));
    EXPECT_EQ(dense.Image.pixelColor(133, 133), frame);
    // A file that cannot be read still yields an image to show, with its frame and an empty
    // background.
    const TThumbnailPicture failed =
        MakeThumbnail((dir / "missing.png").string(), 67, background, frame);
    EXPECT_EQ(failed.State, TThumbnailState::tsFailed);
    EXPECT_EQ(failed.Image.pixelColor(33, 33), background);
    EXPECT_EQ(failed.Image.pixelColor(0, 33), frame);
}
