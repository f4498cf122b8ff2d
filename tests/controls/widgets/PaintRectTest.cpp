// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/PaintRect.h"

namespace {

// Checks the arithmetic that places a picture in a client area, without any widget. FitPaintRect
// runs through a table of named cases, each giving options, picture size, client size and the
// expected rectangle. ZoomedSize, the percentage scaling, is checked first against fixed values
// and then against the machine's own extended arithmetic over a wide sweep, where that type
// exists.
struct TFitCase {
    const char* Name;
    TFitOptions Options;
    int PictureWidth, PictureHeight, ClientWidth, ClientHeight;
    TRect Expected;
};

// The values are centre, stretch, proportional, then horizontal and vertical zoom in percent.
constexpr TFitOptions kPane{true, false, true, 100, 100};
constexpr TFitOptions kTopLeft{false, false, true, 100, 100};
constexpr TFitOptions kStretch{true, true, true, 100, 100};
constexpr TFitOptions kPlain{false, false, false, 100, 100};

} // namespace

// A picture of 400 x 390 in 321 x 200 first shrinks to 321 x 312, is still too high, and ends as
// 205 x 200 with its left edge at 58. Zoom adds the growth of the natural size to the fitted
// rectangle: 100 at 150 % grows by 50, so a stretched 321 becomes 371. When centred, half goes to
// each side, and an odd growth of 101 gives 50 twice.
TEST(FitPaintRect, FitsCentresStretchesAndZoomsAsTheTableSays) {
    const TFitCase cases[] = {
        {"wide photo in the pane", kPane, 1024, 768, 321, 321, {0, 40, 321, 280}},
        {"tall photo in the pane", kPane, 768, 1024, 321, 321, {40, 0, 280, 321}},
        {"square photo in the pane", kPane, 500, 500, 321, 321, {0, 0, 321, 321}},
        {"small picture is not enlarged", kPane, 200, 100, 321, 321, {60, 110, 260, 210}},
        {"wide shrink that must shrink again", kPane, 400, 390, 321, 200, {58, 0, 263, 200}},
        {"tall shrink that must shrink again", kPane, 390, 400, 200, 321, {0, 58, 200, 263}},
        {"no width: the whole client", kPane, 0, 500, 321, 321, {0, 0, 321, 321}},
        {"not centred: natural size, clipped", kTopLeft, 1024, 768, 321, 321, {0, 0, 1024, 768}},
        {"stretched even when proportional", kStretch, 1024, 768, 321, 321, {0, 0, 321, 321}},
        {"stretched small picture", kStretch, 20, 10, 321, 321, {0, 0, 321, 321}},
        {"centred, zoom 200",
         {true, false, true, 200, 200},
         100,
         100,
         321,
         321,
         {60, 60, 260, 260}},
        {"top-left, zoom 200",
         {false, false, true, 200, 200},
         100,
         100,
         321,
         321,
         {0, 0, 200, 200}},
        {"odd excess grows one pixel less",
         {true, false, false, 200, 100},
         101,
         10,
         321,
         321,
         {60, 155, 261, 165}},
        {"zoom from natural size, not from the fit",
         {false, false, false, 13, 50},
         900,
         600,
         321,
         321,
         {0, 0, 116, 300}},
        {"stretched and zoomed",
         {false, true, false, 150, 150},
         100,
         100,
         321,
         321,
         {0, 0, 371, 371}},
        {"centred shrink then zoomed",
         {true, false, true, 50, 50},
         1024,
         768,
         321,
         321,
         {256, 232, 65, 88}},
        {"plain settings keep natural size", kPlain, 50, 40, 321, 321, {0, 0, 50, 40}},
    };
    for (const TFitCase& c : cases) {
        EXPECT_EQ(
            FitPaintRect(c.Options, c.PictureWidth, c.PictureHeight, c.ClientWidth, c.ClientHeight),
            c.Expected)
            << c.Name;
    }
}

TEST(ZoomedSize, IsTheExtendedPrecisionTruncation) {
    // On paper this is exactly 117, but 13/100 has no finite binary form; in extended precision
    // the product ends just below 117 and is cut to 116.
    EXPECT_EQ(ZoomedSize(900, 13), 116); // double precision would give 117
    EXPECT_EQ(ZoomedSize(100, 200), 200);
    EXPECT_EQ(ZoomedSize(100, 100), 100);
    EXPECT_EQ(ZoomedSize(0, 150), 0);
    EXPECT_EQ(ZoomedSize(321, 0), 0);
    EXPECT_EQ(ZoomedSize(100, -50), -50); // truncation toward zero
    EXPECT_EQ(ZoomedSize(std::numeric_limits<int>::max(), 1000),
              std::numeric_limits<int>::max()); // clamped
}

// The integer emulation against the machine's own extended arithmetic, where it has one.
TEST(ZoomedSize, AgreesWithX87ExtendedArithmetic) {
    // Other long double formats round differently, so the reference would prove nothing there.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double is not the 64-bit-significand extended type here";
    // Divides first and multiplies second, as the order decides the rounding. The L suffix keeps
    // the division in extended precision.
    auto reference = [](int size, int percent) {
        const long double factor = percent / 100.0L;
        // 64 bits hold products beyond int, such as 99999999 at 1000001 %, until the clamp brings
        // them back.
        const auto exact = static_cast<std::int64_t>(std::trunc(size * factor));
        return std::clamp<std::int64_t>(exact, -std::numeric_limits<int>::max(),
                                        std::numeric_limits<int>::max());
    };
    // Only the first four mismatches are reported, so a broken routine does not print millions of
    // lines.
    int mismatches = 0;
    for (int percent = -50; percent <= 1000; ++percent)
        for (int size = 0; size <= 3000; ++size)
            if (ZoomedSize(size, percent) != reference(size, percent) && ++mismatches < 5)
                ADD_FAILURE() << size << " at " << percent << " %";
    // Sizes and percentages beyond the sweep, some of which reach the clamp.
    const int sizes[] = {4095, 65535, 123457, 1 << 20, 99999999};
    const int percents[] = {1, 3, 7, 13, 29, 33, 67, 99, 101, 333, 12345, 1000001};
    for (int size : sizes)
        for (int percent : percents)
            EXPECT_EQ(ZoomedSize(size, percent), reference(size, percent))
                << size << " at " << percent << " %";
}
