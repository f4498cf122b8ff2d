// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "controls/BoxReduce.h"

namespace {

// The plain rule: each output channel is the rounded mean of its block, edges included.
QRgb ReferencePixel(const QImage& bgr, int factorX, int factorY, int ox, int oy) {
    double sums[3] = {0, 0, 0};
    int count = 0;
    // The upper bounds cut blocks at the picture's edge. With width 37 and factor 5, block 7
    // covers only x 35 and 36, and its mean is taken over those pixels alone. The output position
    // must lie inside the reduced picture, or count stays 0.
    for (int y = oy * factorY; y < std::min(bgr.height(), (oy + 1) * factorY); ++y)
        for (int x = ox * factorX; x < std::min(bgr.width(), (ox + 1) * factorX); ++x) {
            const uchar* p = bgr.constScanLine(y) + 3 * x;
            for (int c = 0; c < 3; ++c)
                sums[c] += p[c];
            ++count;
        }
    // lround takes halves away from zero, so a mean of 2.5 gives 3.
    auto mean = [&](int c) { return int(std::lround(sums[c] / count)); };
    // BGR888 stores blue first, while qRgb expects red first, hence the reversed order.
    return qRgb(mean(2), mean(1), mean(0));
}

} // namespace

TEST(BoxReduceBgr, AveragesEveryBlockLikeThePlainRule) {
    // The fixed seed makes every run use the same bytes, so a failure can be repeated.
    std::mt19937 random(7);
    QImage bgr(37, 23, QImage::Format_BGR888);
    for (int y = 0; y < bgr.height(); ++y)
        for (int x = 0; x < bgr.width() * 3; ++x)
            bgr.scanLine(y)[x] = uchar(random());

    // The last two pairs cover a block exactly as large as the picture and one larger than it;
    // both give a single pixel.
    const std::pair<int, int> factors[] = {{1, 1}, {2, 3}, {5, 5}, {4, 1}, {37, 23}, {50, 40}};
    for (const auto& [fx, fy] : factors) {
        const QImage reduced = BoxReduceBgr(bgr, fx, fy);
        ASSERT_EQ(reduced.format(), QImage::Format_RGB32);
        // The size is rounded up so that cut blocks get a pixel: for 5 x 5 it is 41 / 5 = 8 by 27
        // / 5 = 5.
        ASSERT_EQ(reduced.size(), QSize((37 + fx - 1) / fx, (23 + fy - 1) / fy)) << fx << "x" << fy;
        for (int oy = 0; oy < reduced.height(); ++oy)
            for (int ox = 0; ox < reduced.width(); ++ox)
                ASSERT_EQ(reduced.pixel(ox, oy), ReferencePixel(bgr, fx, fy, ox, oy))
                    << fx << "x" << fy << " at " << ox << "," << oy;
    }
}

TEST(BoxReduceBgr, KeepsExtremeValuesExact) {
    QImage white(64, 64, QImage::Format_BGR888);
    white.fill(Qt::white);
    // The block sums to 64 * 64 * 255 = 1044480 per channel, far beyond 16 bits, and must still
    // divide back to exactly 255.
    const QImage reduced = BoxReduceBgr(white, 64, 64);
    ASSERT_EQ(reduced.size(), QSize(1, 1));
    EXPECT_EQ(reduced.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(BoxReduceBgr, LargePhotosReducedInBandsMatchThePlainRule) {
    // 4400 x 2000 x 3 bytes: large enough to be reduced on several threads; tall blocks
    // (300 rows) use the wider sums.
    std::mt19937 random(11);
    QImage bgr(4400, 2000, QImage::Format_BGR888);
    for (int y = 0; y < bgr.height(); ++y)
        for (int x = 0; x < bgr.width() * 3; ++x)
            bgr.scanLine(y)[x] = uchar(random());
    for (const auto& [fx, fy] : {std::pair{14, 9}, std::pair{20, 300}}) {
        const QImage reduced = BoxReduceBgr(bgr, fx, fy);
        // The max keeps the step from becoming 0: 300-row blocks leave 7 output rows, and 7 / 37
        // is 0.
        for (int oy = 0; oy < reduced.height(); oy += std::max(1, reduced.height() / 37))
            for (int ox = 0; ox < reduced.width(); ox += 29)
                ASSERT_EQ(reduced.pixel(ox, oy), ReferencePixel(bgr, fx, fy, ox, oy))
                    << fx << "x" << fy << " at " << ox << "," << oy;
        // Checked by itself so that it is covered whatever the step. This row is cut short: with
        // 9-row blocks, row 222 has only source rows 1998 and 1999.
        const int last = reduced.height() - 1;
        ASSERT_EQ(reduced.pixel(0, last), ReferencePixel(bgr, fx, fy, 0, last)) << fx << "x" << fy;
    }
}

// Each path, and the reduction fed block row by block row in any order, against the plain
// rule: widths around the vector code's stretches, odd sizes, edge blocks of one pixel,
// tall blocks (wider column sums) and blocks whose channel sums need 64 bits.
TEST(BoxReduceBgr, EveryPathAndFeedingByBlockRowsMatchThePlainRule) {
    struct TCase {
        int Width, Height, FactorX, FactorY;
    };
    const TCase cases[] = {{1, 1, 1, 1},         {22, 3, 1, 3},           {21, 19, 2, 2},
                           {43, 37, 7, 18},      {64, 9, 9, 9},           {107, 41, 18, 18},
                           {334, 20, 17, 19},    {401, 7, 400, 7},        {23, 300, 5, 258},
                           {300, 300, 300, 300}, {4400, 3900, 4400, 3900}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " by " +
                     std::to_string(c.FactorX) + "x" + std::to_string(c.FactorY));
        std::mt19937 random(unsigned(c.Width * 31 + c.Height));
        QImage bgr(c.Width, c.Height, QImage::Format_BGR888);
        // The large block is nearly white, so that its sums pass 32 bits.
        const bool large = c.Width * c.Height > 1000000;
        if (large) bgr.fill(Qt::white);
        for (int y = 0; y < bgr.height(); y += large ? 97 : 1)
            for (int x = 0; x < bgr.width() * 3; ++x)
                bgr.scanLine(y)[x] = uchar(random());

        const QImage best = BoxReduceBgr(bgr, c.FactorX, c.FactorY);
        const QImage plain = BoxReduceBgr(bgr, c.FactorX, c.FactorY, TBoxReducePath::Plain);
        ASSERT_EQ(best.size(), QSize((c.Width + c.FactorX - 1) / c.FactorX,
                                     (c.Height + c.FactorY - 1) / c.FactorY));
        EXPECT_EQ(best, plain);
        for (int oy = 0; oy < best.height(); ++oy)
            for (int ox = 0; ox < best.width(); ++ox)
                ASSERT_EQ(best.pixel(ox, oy), ReferencePixel(bgr, c.FactorX, c.FactorY, ox, oy))
                    << "at " << ox << "," << oy;

        // Fed from the last block row to the first, as bands of a pass may finish.
        const TBoxReduction fed(c.Width, c.Height, c.FactorX, c.FactorY);
        for (int top = (c.Height - 1) / c.FactorY * c.FactorY; top >= 0; top -= c.FactorY)
            fed.Reduce(bgr.constBits(), bgr.bytesPerLine(), top, top + c.FactorY);
        EXPECT_EQ(fed.Result(), best);
    }
}

// A whole block of one value averages to that value, for every value, in blocks of
// counts the rounded division treats differently.
TEST(BoxReduceBgr, BlocksOfOneValueKeepIt) {
    for (const auto& [fx, fy] : {std::pair{3, 3}, std::pair{18, 18}, std::pair{256, 256},
                                 std::pair{257, 257}, std::pair{1000, 5}}) {
        QImage bgr(fx, fy, QImage::Format_BGR888);
        for (int value = 0; value < 256; value += 1) {
            bgr.fill(QColor(value, 255 - value, value / 2));
            for (TBoxReducePath path : {TBoxReducePath::Best, TBoxReducePath::Plain})
                ASSERT_EQ(BoxReduceBgr(bgr, fx, fy, path).pixel(0, 0),
                          qRgb(value, 255 - value, value / 2))
                    << fx << "x" << fy << " of " << value;
        }
    }
}
