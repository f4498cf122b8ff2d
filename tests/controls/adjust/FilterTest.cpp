// SPDX-License-Identifier: GPL-2.0-or-later
// The structural filters against their rules written out literally, with the edge cases
// that pin them down and pictures smaller than their footprints.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "TestPictures.h"
#include "controls/adjust/AntiAlias.h"
#include "controls/adjust/EmbossBitmap.h"
#include "controls/adjust/MosaicBitmap.h"
#include "controls/adjust/SplitBlur.h"
#include "controls/adjust/Tile.h"
#include "controls/adjust/TraceBitmap.h"

namespace {

// A picture of flat patches with a little texture, so that trace finds regions.
TBitmap Patches(int width, int height, unsigned seed) {
    std::mt19937 gen(seed);
    Rgb colours[4];
    for (auto& c : colours)
        c = {int(gen() & 255), int(gen() & 255), int(gen() & 255)};
    return MakeBitmap(width, height, [&](int x, int y) {
        // Patches are 5 columns by 4 rows, and (x * y) % 3 varies the colour inside them: at (7,
        // 5) the index is (1 + 3 + 2) % 4 = 2.
        Rgb c = colours[((x / 5) + (y / 4) * 3 + (x * y) % 3) % 4];
        return c;
    });
}

// k is the byte offset within the pixel, so 0 is blue, 1 green and 2 red, the reverse of the order
// in Rgb.
int Channel(const TBitmap& b, int x, int y, int k) {
    return b.ScanLine(y)[3 * x + k];
}
void SetChannel(TBitmap& b, int x, int y, int k, int v) {
    b.ScanLine(y)[3 * x + k] = static_cast<std::uint8_t>(v);
}

// Split blur exactly as its rule reads, pixel by pixel, with the row H (column W) of a
// distance not smaller than the picture taken as the last one.
void LiteralSplitBlur(TBitmap& p, int d) {
    if (d <= 0) return;
    const int w = p.Width(), h = p.Height();
    // The blur works in place from the top left, so the order of the loops is part of the rule:
    // pixels already passed are read blurred, the others as they were.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int u = y - d >= 0 ? y - d : y;
            // Past the bottom the row is counted from the top instead: with h = 100 and d = 10,
            // row 92 reads row 8. Columns past the right edge do the same.
            int l = y + d < h ? y + d : h - y;
            int a = x - d >= 0 ? x - d : x;
            int b = x + d < w ? x + d : w - x;
            // Only row 0 with d >= h yields h itself, one past the last row; column 0 does the
            // same when d >= w.
            l = std::min(l, h - 1);
            b = std::min(b, w - 1);
            for (int k = 0; k < 3; ++k)
                SetChannel(p, x, y, k,
                           (Channel(p, a, u, k) + Channel(p, a, l, k) + Channel(p, b, u, k) +
                            Channel(p, b, l, k)) /
                               4);
        }
}

// Averages the four direct neighbours in place, so the upper and left ones are already averaged
// while the lower and right ones are still original. The border is never written, and a picture
// under 3 pixels in either direction has no inner pixel to change.
void LiteralAntiAlias(TBitmap& p) {
    for (int y = 1; y <= p.Height() - 2; ++y)
        for (int x = 1; x <= p.Width() - 2; ++x)
            for (int k = 0; k < 3; ++k)
                SetChannel(p, x, y, k,
                           (Channel(p, x, y - 1, k) + Channel(p, x, y + 1, k) +
                            Channel(p, x - 1, y, k) + Channel(p, x + 1, y, k)) /
                               4);
}

// Trace with every pass run, as the rule reads.
void LiteralTrace(TBitmap& t, int n) {
    const int w = t.Width(), h = t.Height();
    // The indices are taken from the picture before anything is painted. Comparing the live pixels
    // instead would make each black pixel a new border for the steps after it.
    std::vector<int> m(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = PixelAt(t, x, y);
            m[y * w + x] = TraceIndex(c.b, c.g, c.r);
        }
    bool found = false;
    int c0 = 0;
    // Compares pixel p with its neighbour q and paints one of them black when their indices
    // differ. The first difference fixes c0 to the index of q and paints p; after that p is
    // painted unless it has index c0 itself, in which case q is.
    auto step = [&](int px, int py, int qx, int qy) {
        if (m[py * w + px] == m[qy * w + qx]) return;
        if (!found) {
            c0 = m[qy * w + qx];
            found = true;
            SetPixel(t, px, py, {});
        } else if (m[py * w + px] == c0) {
            SetPixel(t, qx, qy, {});
        } else {
            SetPixel(t, px, py, {});
        }
    };
    for (int i = 1; i <= n; ++i) {
        // The forward sweep stops at row h - 2 because it looks one row down, and at column w - 3.
        // A picture of 1 or 2 columns still gets column 0, so the step to the right needs its own
        // check for width 1.
        for (int y = 0; y <= h - 2; ++y)
            for (int x = 0; x <= std::max(0, w - 3); ++x) {
                if (x + 1 < w) step(x, y, x + 1, y);
                step(x, y, x, y + 1);
            }
        // From the second pass on, a sweep from the bottom right looks left and up. It also starts
        // from the last two columns and the last row, where the forward sweep never starts.
        if (i > 1)
            for (int y = h - 1; y >= 1; --y)
                for (int x = w - 1; x >= 2; --x) {
                    step(x, y, x - 1, y);
                    step(x, y, x, y - 1);
                }
    }
}

TBitmap LiteralShrink(const TBitmap& s, int dw, int dh) {
    TBitmap d(dw, dh);
    const long long sw = s.Width(), sh = s.Height();
    // Source steps in units of 1/32768 pixel. From 50 columns to 10 the step is 49 * 32768 / 10 =
    // 160563, so column 9 lands at 1445067, which is source column 44 and a fraction of 3275.
    const long long xs = ((sw - 1) * 32768) / dw, ys = ((sh - 1) * 32768) / dh;
    for (int y = 0; y < dh; ++y) {
        // A side of 1 has step 0 and no second row to blend with, so r1 stays on r0. For larger
        // sides r0 is at most sh - 2, which keeps r0 + 1 inside the picture.
        long long sy = y * ys, r0 = sy / 32768, r1 = sh == 1 ? r0 : r0 + 1, fy = sy % 32768;
        for (int x = 0; x < dw; ++x) {
            long long sx = x * xs, c0 = sx / 32768, c1 = sw == 1 ? c0 : c0 + 1, fx = sx % 32768;
            // The left weight is what the right one leaves over, so rounding loses nothing. With
            // fx = 16384 and fy = 8192 the upper weights are 12288 each and the lower ones 4096
            // each.
            long long wtr = (fx * (32768 - fy)) / 32768, wtl = (32768 - fy) - wtr;
            long long wbr = (fx * fy) / 32768, wbl = fy - wbr;
            for (int k = 0; k < 3; ++k)
                SetChannel(
                    d, x, y, k,
                    static_cast<int>((Channel(s, c0, r0, k) * wtl + Channel(s, c1, r0, k) * wtr +
                                      Channel(s, c0, r1, k) * wbl + Channel(s, c1, r1, k) * wbr) /
                                     32768));
        }
    }
    return d;
}

} // namespace

TEST(Emboss, EvenGreyGives127AndTheLastRow128) {
    TBitmap p = FlatBitmap(7, 5, {128, 128, 128});
    EmbossBitmap(p);
    // The last row has no row below it and is compared with the row above, which already holds 127
    // by then; hence its different value.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            int want = y < 4 ? 127 : 128; // (128 + 255 − 128) div 2, then (128 + 255 − 127) div 2
            ASSERT_EQ(PixelAt(p, x, y), (Rgb{want, want, want})) << x << "," << y;
        }
}

TEST(Emboss, NeighbourIsThreeColumnsOnInTheRowBelow) {
    TBitmap p = RandomBitmap(9, 4, 3);
    const TBitmap before = p;
    EmbossBitmap(p);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            for (int k = 0; k < 3; ++k) {
                // The expected value uses the untouched copy because the row below has not been
                // embossed yet when row y is done. In 9 columns, columns 6 to 8 have no pixel
                // three further on and take the one directly below.
                int q = Channel(before, x <= 5 ? x + 3 : x, y + 1, k);
                ASSERT_EQ(Channel(p, x, y, k), (Channel(before, x, y, k) + 255 - q) / 2);
            }
    // The last row looks up instead of down, so its neighbour is read from the result in p, not
    // from the copy.
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(Channel(p, x, 3, 0),
                  (Channel(before, x, 3, 0) + 255 - Channel(p, x <= 5 ? x + 3 : x, 2, 0)) / 2);
}

// Below 2 rows or 3 columns: narrow pictures compare with the pixel below, one row with
// a copy of itself; nothing is read or written outside (the sanitizer run checks that).
TEST(Emboss, PicturesBelowItsFootprint) {
    TBitmap narrow = RandomBitmap(2, 3, 1);
    const TBitmap before = narrow;
    EmbossBitmap(narrow);
    EXPECT_EQ(Channel(narrow, 1, 0, 2),
              (Channel(before, 1, 0, 2) + 255 - Channel(before, 1, 1, 2)) / 2);
    // Column 0 is compared with column 3, giving (0 + 255 - 150) / 2 = 52. Column 4 has nothing
    // three further on and is compared with itself, giving 127.
    TBitmap row = MakeBitmap(5, 1, [](int x, int) { return Rgb{x * 50, 0, 0}; });
    EmbossBitmap(row);
    EXPECT_EQ(PixelAt(row, 0, 0).r, (0 + 255 - 150) / 2);
    EXPECT_EQ(PixelAt(row, 4, 0).r, (200 + 255 - 200) / 2);
    TBitmap dot = FlatBitmap(1, 1, {10, 20, 30});
    EmbossBitmap(dot);
    EXPECT_EQ(PixelAt(dot, 0, 0), (Rgb{127, 127, 127}));
    // An empty picture has no pixel to check; the call only has to return.
    TBitmap empty;
    EmbossBitmap(empty);
}

TEST(Mosaic, BlockSizes) {
    const TBitmap source = RandomBitmap(11, 7, 9);
    for (int size : {1, 2, 3, 7, 11, 50}) {
        TBitmap p = source;
        MosaicBitmap(p, size);
        // x / size * size is the left column of the block: at size 3, column 7 takes its colour
        // from column 6. Size 50 exceeds both sides, so every pixel maps to (0, 0).
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_EQ(PixelAt(p, x, y), PixelAt(source, x / size * size, y / size * size))
                    << "size " << size << " at " << x << "," << y;
    }
    TBitmap p = source;
    MosaicBitmap(p, 11); // max(W, H): the whole picture takes the top-left colour
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(PixelAt(p, 10, y), PixelAt(source, 0, 0));
    // Size 0 must leave the picture as it is.
    p = source;
    MosaicBitmap(p, 0);
    EXPECT_TRUE(SamePixels(p, source));
}

TEST(SplitBlur, DistanceZeroChangesNothing) {
    TBitmap p = RandomBitmap(20, 10, 4);
    const TBitmap before = p;
    SplitBlurBitmap(p, 0);
    EXPECT_TRUE(SamePixels(p, before));
}

// On 100 rows at distance 10, row 95 is blurred with row 85 above and row 5 (100 − 95)
// below, both final by then.
TEST(SplitBlur, LowerRowPastTheBottomIsHeightMinusRow) {
    TBitmap p = RandomBitmap(40, 100, 8);
    SplitBlurBitmap(p, 10);
    // Columns 10 to 29 have both x - 10 and x + 10 inside the 40 columns, so only the row rule at
    // the bottom edge is in play.
    for (int x = 10; x < 30; ++x)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(Channel(p, x, 95, k), (Channel(p, x - 10, 85, k) + Channel(p, x - 10, 5, k) +
                                             Channel(p, x + 10, 85, k) + Channel(p, x + 10, 5, k)) /
                                                4);
}

TEST(SplitBlur, MatchesTheRuleReadPixelByPixel) {
    for (auto [w, h] : {std::pair{100, 37}, {37, 100}, {1, 1}, {1, 9}, {9, 1}, {64, 64}})
        for (int d : {1, 2, 3, 10, 18, 19, 36, 37, 49, 50, 99, 100, 255}) {
            TBitmap want = RandomBitmap(w, h, w * 1000 + d);
            TBitmap got = want;
            LiteralSplitBlur(want, d);
            SplitBlurBitmap(got, d);
            ASSERT_TRUE(SamePixels(got, want)) << w << "x" << h << " distance " << d;
        }
}

// Each pass is a split blur of distance 3, compared with the rule read pixel by pixel.
TEST(GaussianBlur, IsSplitBlursOfDistanceThree) {
    for (int passes : {1, 2, 3}) {
        TBitmap want = RandomBitmap(30, 20, 2 + passes);
        TBitmap got = want;
        // Each pass blurs the output of the one before, so the reference is applied repeatedly to
        // the same picture.
        for (int i = 0; i < passes; ++i)
            LiteralSplitBlur(want, 3);
        GaussianBlurBitmap(got, passes);
        EXPECT_TRUE(SamePixels(got, want)) << passes << " passes";
    }
}

TEST(AntiAlias, MatchesTheRuleAndKeepsTheBorder) {
    const TBitmap source = RandomBitmap(23, 17, 6);
    TBitmap want = source, got = source;
    LiteralAntiAlias(want);
    // The right and bottom arguments are the full width and height, one past the last pixel, and
    // the outermost pixels must still keep their colours.
    AntiAliasRect(got, 0, 0, 23, 17);
    EXPECT_TRUE(SamePixels(got, want));
    for (int x = 0; x < 23; ++x) {
        EXPECT_EQ(PixelAt(got, x, 0), PixelAt(source, x, 0));
        EXPECT_EQ(PixelAt(got, x, 16), PixelAt(source, x, 16));
    }
    for (int y = 0; y < 17; ++y) {
        EXPECT_EQ(PixelAt(got, 0, y), PixelAt(source, 0, y));
        EXPECT_EQ(PixelAt(got, 22, y), PixelAt(source, 22, y));
    }
    // Corners given in the opposite order must select the same area.
    TBitmap swapped = source;
    AntiAliasRect(swapped, 23, 17, 0, 0);
    EXPECT_TRUE(SamePixels(swapped, want));
    TBitmap twice = source;
    AntiAliasBitmap(twice, 2);
    // want already holds one pass, so one more makes the two that AntiAliasBitmap is asked for.
    LiteralAntiAlias(want);
    EXPECT_TRUE(SamePixels(twice, want));
}

TEST(AntiAlias, PartOfThePictureAndTinyPictures) {
    const TBitmap source = RandomBitmap(10, 10, 12);
    TBitmap p = source;
    AntiAliasRect(p, 3, 4, 5, 6);
    // Both corners count as inside: columns 3 to 5 and rows 4 to 6 may change, and everything else
    // must keep its source colour.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (x < 3 || x > 5 || y < 4 || y > 6) {
                ASSERT_EQ(PixelAt(p, x, y), PixelAt(source, x, y));
            }
    // Without this check a call that did nothing would pass the loop above.
    EXPECT_FALSE(SamePixels(p, source));
    // Each of these has a side of 1 or 2 and therefore no pixel with all four neighbours.
    for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {2, 5}, {5, 2}}) {
        TBitmap tiny = RandomBitmap(w, h, 1);
        const TBitmap before = tiny;
        AntiAliasRect(tiny, 0, 0, w, h);
        EXPECT_TRUE(SamePixels(tiny, before));
    }
}

TEST(Trace, MatchesTheRuleForEveryIntensity) {
    const TBitmap source = Patches(41, 23, 5);
    TBitmap first = source;
    TraceBitmap(first, 1);
    TBitmap second = source;
    TraceBitmap(second, 2);
    // The backward sweep of the second pass paints more.
    EXPECT_FALSE(SamePixels(first, second));
    for (int n = 1; n <= 10; ++n) {
        TBitmap want = source, got = source;
        LiteralTrace(want, n);
        TraceBitmap(got, n);
        ASSERT_TRUE(SamePixels(got, want)) << "intensity " << n;
        // The indices never change and c0 stays once set, so a third or later pass paints the same
        // pixels as the second.
        if (n >= 2) {
            ASSERT_TRUE(SamePixels(got, second)) << "intensity " << n;
        }
    }
}

TEST(Trace, BorderBetweenTwoRegions) {
    // Left half white, right half black-ish red: the first border found sets c0 to the
    // right side's index, and the white pixels along the border are painted.
    TBitmap p = MakeBitmap(8, 3, [](int x, int) {
        return x < 4 ? Rgb{255, 255, 255} : Rgb{200, 0, 0};
    });
    TraceBitmap(p, 1);
    // The forward sweep meets the border from column 3 looking right to column 4, so column 3
    // turns black while columns 2 and 4 keep their colours.
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(PixelAt(p, 3, y), (Rgb{0, 0, 0})) << y;
        EXPECT_EQ(PixelAt(p, 2, y), (Rgb{255, 255, 255})) << y;
        EXPECT_EQ(PixelAt(p, 4, y), (Rgb{200, 0, 0})) << y;
    }
}

TEST(Trace, NarrowPictures) {
    // One column leaves only the vertical steps, and one row leaves none, so the reference does
    // not change the pictures of height 1.
    for (auto [w, h] : {std::pair{1, 6}, {2, 6}, {6, 1}, {1, 1}}) {
        for (int n : {1, 2}) {
            TBitmap want = Patches(w, h, 3), got = want;
            LiteralTrace(want, n);
            TraceBitmap(got, n);
            EXPECT_TRUE(SamePixels(got, want)) << w << "x" << h;
        }
    }
}

TEST(Tile, Layout) {
    // A tile side under 10 is raised to 10. For 800 x 50 with n = 10 that gives 80 x 10 and the
    // count stays 10; for 19 x 19 with n = 5 both sides are raised, and the count becomes 19 div
    // 10 = 1.
    struct Case {
        int w, h, n, count, tw, th;
    } cases[] = {
        {100, 100, 20, 10, 10, 10}, // both sides at 10: the count becomes 100 div 10
        {800, 600, 2, 2, 400, 300}, {9, 9, 3, 0, 10, 10}, // smaller than 10 × 10: no tiling
        {800, 50, 10, 10, 80, 10},  {100, 5, 2, 2, 50, 10},  {19, 19, 5, 1, 10, 10},
        {100, 100, 0, 0, 0, 0},     {100, 100, -4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TTileLayout t = TileLayout(c.w, c.h, c.n);
        EXPECT_EQ(t.Count, c.count) << c.w << "x" << c.h << " n=" << c.n;
        EXPECT_EQ(t.TileWidth, c.tw) << c.w << "x" << c.h << " n=" << c.n;
        EXPECT_EQ(t.TileHeight, c.th) << c.w << "x" << c.h << " n=" << c.n;
    }
}

TEST(Tile, ShrinkMatchesTheFixedPointRule) {
    // Besides real shrinking, the sizes include sides of 1, where the step is 0, and targets
    // larger than the source, which follow the same rule.
    for (auto [sw, sh, dw, dh] : {std::tuple{50, 40, 10, 10},
                                  {40, 50, 13, 7},
                                  {1, 20, 1, 5},
                                  {20, 1, 5, 1},
                                  {1, 1, 3, 3},
                                  {7, 5, 20, 30},
                                  {100, 5, 50, 10}}) {
        TBitmap source = RandomBitmap(sw, sh, sw + sh);
        TBitmap got;
        ShrinkBitmap(source, got, dw, dh);
        ASSERT_EQ(got.Width(), dw);
        ASSERT_EQ(got.Height(), dh);
        EXPECT_TRUE(SamePixels(got, LiteralShrink(source, dw, dh)))
            << sw << "x" << sh << " to " << dw << "x" << dh;
    }
    // A flat picture stays flat: the four weights always sum to 32768.
    TBitmap flat = FlatBitmap(37, 23, {201, 7, 99}), small;
    ShrinkBitmap(flat, small, 9, 4);
    EXPECT_TRUE(SamePixels(small, FlatBitmap(9, 4, {201, 7, 99})));
}

TEST(Tile, CopiesCoverThePictureAndAreCutAtTheBorders) {
    const TBitmap source = RandomBitmap(800, 600, 21);
    TBitmap p = source;
    TileBitmap(p, source, 400, 300);
    TBitmap tile;
    ShrinkBitmap(source, tile, 400, 300);
    // The steps of 7 and 13 share no factor with the tile sides, so the samples fall on varying
    // places in all four copies.
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 13)
            ASSERT_EQ(PixelAt(p, x, y), PixelAt(tile, x % 400, y % 300));
    TBitmap odd = RandomBitmap(35, 23, 2);
    const TBitmap oddSource = odd;
    // Tiles of 10 x 10 do not divide 35 x 23: the last copy across is cut to 5 columns and the
    // last one down to 3 rows.
    TileBitmap(odd, oddSource, 10, 10);
    ShrinkBitmap(oddSource, tile, 10, 10);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 35; ++x)
            ASSERT_EQ(PixelAt(odd, x, y), PixelAt(tile, x % 10, y % 10));
}
