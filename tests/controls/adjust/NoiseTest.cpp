// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "TestPictures.h"
#include "controls/adjust/Noise.h"
#include "controls/adjust/PixelRules.h"
#include "core/Random.h"

namespace {

// Checks the noise layer both by its statistics and draw by draw. Count tallies the visible bytes
// of a layer, so the amplitude test can judge value ranges and the share of zeros without knowing
// single draws. The order test replays the generator from the same seed and rebuilds each pixel.
// Both depend on the shared random state, so the seed has to be set before the layer is filled.
struct TCounts {
    int zeros = 0, bytes = 0, highest = 0, ones = 0;
};

TCounts Count(const TBitmap& layer) {
    TCounts c;
    for (int y = 0; y < layer.Height(); ++y)
        for (int i = 0; i < 3 * layer.Width(); ++i) {
            int v = layer.ScanLine(y)[i];
            ++c.bytes;
            c.zeros += v == 0;
            c.ones += v == 1;
            c.highest = std::max(c.highest, v);
        }
    return c;
}

} // namespace

TEST(Noise, Amplitudes) {
    RandSeed(99);
    for (bool mono : {false, true}) {
        TBitmap layer;
        // A draw from 0 to n - 1 less n div 2 is never above 0 for n = 1 or 2, so clamping leaves
        // only zeros. With 3 it is -1, 0 or 1.
        for (int n : {1, 2}) {
            FillNoiseLayer(layer, 64, 32, n, mono);
            EXPECT_EQ(Count(layer).zeros, 64 * 32 * 3) << "amplitude " << n;
        }
        FillNoiseLayer(layer, 64, 32, 3, mono);
        TCounts three = Count(layer);
        EXPECT_EQ(three.zeros + three.ones, three.bytes);
        EXPECT_GT(three.ones, 0);
        FillNoiseLayer(layer, 200, 100, 600, mono);
        TCounts wide = Count(layer);
        EXPECT_EQ(wide.highest, 255);
        // Draws below 300 clamp to 0: half of them.
        EXPECT_NEAR(double(wide.zeros) / wide.bytes, 0.5, 0.03);
        EXPECT_EQ(layer.Width(), 200);
        EXPECT_EQ(layer.Height(), 100);
        EXPECT_EQ(layer.PixelFormat(), TPixelFormat::pf24bit);
    }
}

TEST(Noise, DrawOrderRedGreenBlueAndMonoGrey) {
    RandSeed(7);
    TBitmap layer;
    FillNoiseLayer(layer, 3, 2, 600, false);
    // Seeding again restarts the sequence, so the loop must draw in the layer's order: row by row,
    // red before green before blue, although blue is stored first.
    RandSeed(7);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            Rgb want;
            want.r = ClampByte(Random(600) - 300);
            want.g = ClampByte(Random(600) - 300);
            want.b = ClampByte(Random(600) - 300);
            EXPECT_EQ(PixelAt(layer, x, y), want) << x << "," << y;
        }
    FillNoiseLayer(layer, 50, 20, 400, true);
    // An all-black layer would pass the equality checks too, so some pixel must differ from 0.
    int nonZero = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x) {
            Rgb c = PixelAt(layer, x, y);
            ASSERT_EQ(c.r, c.g);
            ASSERT_EQ(c.g, c.b);
            nonZero += c.r != 0;
        }
    EXPECT_GT(nonZero, 0);
}
