// SPDX-License-Identifier: GPL-2.0-or-later
// The adjustment pass against the plain reference: every colour, every channel value, a
// sweep of settings far beyond the sliders, on the vector and the plain paths.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AdjustReference.h"
#include "TestPictures.h"
#include "controls/adjust/Adjustments.h"
#include "controls/adjust/GreyLevel.h"
#include "controls/adjust/SplitLight.h"

namespace {

std::string Describe(const TAdjustValues& v, bool noise) {
    std::ostringstream s;
    s << "B=" << v.Brightness << " C=" << v.Contrast << " G=" << v.GrayScale << " L=" << v.Lightness
      << " D=" << v.Darkness << " S=" << v.Saturation << " split=" << v.Splitlight
      << " inv=" << v.Invert << " post=" << v.Posterize << " sol=" << v.Solorize
      << " noise=" << noise;
    return s.str();
}

// Empty when equal, else the first differing pixel.
std::string FirstDifference(const TBitmap& base, const TBitmap& got, const TBitmap& want) {
    const std::size_t rowBytes = static_cast<std::size_t>(want.Width()) * 3;
    for (int y = 0; y < want.Height(); ++y)
        if (std::memcmp(got.ScanLine(y), want.ScanLine(y), rowBytes) != 0)
            for (int x = 0; x < want.Width(); ++x)
                if (!(PixelAt(got, x, y) == PixelAt(want, x, y))) {
                    std::ostringstream s;
                    s << "at (" << x << ", " << y << ") base " << PixelAt(base, x, y) << ": got "
                      << PixelAt(got, x, y) << ", want " << PixelAt(want, x, y);
                    return s.str();
                }
    return {};
}

struct TNamedPath {
    TAdjustPath Path;
    const char* Name;
};

// Every path this processor runs.
std::vector<TNamedPath> Paths() {
    std::vector<TNamedPath> paths;
    for (TNamedPath p : {TNamedPath{TAdjustPath::Best, "best"},
                         {TAdjustPath::Avx512Streamed, "streamed avx512"},
                         {TAdjustPath::Avx512, "avx512"},
                         {TAdjustPath::Avx2, "avx2"},
                         {TAdjustPath::Plain, "plain"}})
        if (AdjustPathAvailable(p.Path)) paths.push_back(p);
    return paths;
}

// Runs every path into fresh bitmaps and compares each with the reference.
void ExpectMatchesReference(const TBitmap& base, const TBitmap* noise, const TAdjustValues& v) {
    const TBitmap want = ReferenceAdjust(base, noise, v);
    for (const TNamedPath& p : Paths()) {
        TBitmap got(base.Width(), base.Height(), TPixelFormat::pf24bit);
        AdjustPixels(base, noise, got, v, p.Path);
        std::string diff = FirstDifference(base, got, want);
        EXPECT_EQ(diff, "") << p.Name << " path, " << Describe(v, noise != nullptr);
    }
}

// Every one of the 2^24 colours once (a sixteenth of them, every red and green with 16
// blues including the grey-scale ties, under the sanitizers).
TBitmap EveryColour() {
    const int side = kSanitized ? 1024 : 4096;
    return MakeBitmap(side, side, [](int x, int y) {
        if (kSanitized) {
            int i = y * 1024 + x;
            return Rgb{i >> 12, (i >> 4) & 255, (i & 15) * 17};
        }
        int i = y * 4096 + x;
        return Rgb{i >> 16, (i >> 8) & 255, i & 255};
    });
}

// Every channel value in every channel, with a width that leaves a tail after the vector
// blocks.
TBitmap EveryChannelValue() {
    const int spread = kSanitized ? 8 : 2;
    return MakeBitmap(250, 256 / spread, [spread](int x, int y) {
        int g = y * spread + x % spread;
        return Rgb{(x * 7 + y * 13) & 255, g, (x + y) & 255};
    });
}

} // namespace

TEST(GreyLevel, ExamplesAndTies) {
    const std::uint8_t* ties = GreyTieTable();
    struct Case {
        Rgb c;
        int grey;
    } cases[] = {
        {{255, 0, 0}, 76},  // exactly 76.5: to the even 76
        {{0, 255, 0}, 150}, // 150.45
        {{0, 0, 255}, 28},  // 28.05
        {{0, 5, 5}, 3},     // 3.5 exactly, evaluated just below it
        {{255, 255, 255}, 255}, {{0, 0, 0}, 0}, {{1, 1, 1}, 1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(GreyLevel(ties, k.c.r, k.c.g, k.c.b), k.grey) << k.c;
        EXPECT_EQ(GreyLevelExtended(k.c.r, k.c.g, k.c.b), k.grey) << k.c;
    }
}

// The emulated extended arithmetic behind the tie table against the processor's own, on
// every colour whose exact weighted sum is a half.
TEST(GreyLevel, EmulationAgreesWithHardwareOnEveryHalf) {
    if (!HardwareExtendedPrecision()) GTEST_SKIP() << "long double is not the extended format";
    const std::uint8_t* ties = GreyTieTable();
    int halves = 0, below = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                if ((30 * r + 59 * g + 11 * b) % 100 != 50) continue;
                ++halves;
                Rgb want = ReferencePixel({r, g, b}, {}, TAdjustValues{.GrayScale = true});
                int got = GreyLevel(ties, r, g, b);
                ASSERT_EQ(got, want.r) << Rgb{r, g, b};
                if (got == (30 * r + 59 * g + 11 * b) / 100) ++below;
            }
    EXPECT_GT(halves, 100000);
    // Some halves round down and some up, so the table does real work either way.
    EXPECT_GT(below, 0);
    EXPECT_LT(below, halves);
}

TEST(SplitLight, CurvePointsAndTheOneExactHalf) {
    const std::uint8_t* curve = SplitLightCurve();
    const int points[][2] = {{0, 0},     {1, 2},     {64, 98},   {85, 128},
                             {128, 181}, {192, 236}, {250, 255}, {255, 255}};
    for (const auto& p : points)
        EXPECT_EQ(curve[p[0]], p[1]) << p[0];
    // Plain double precision lands below 127.5 at 85: the curve must not follow it there.
    EXPECT_LT(255.0 * std::sin(85 * M_PI / 510.0), 127.5);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(curve[v], ReferencePixel({v, 0, 0}, {}, TAdjustValues{.Splitlight = 1}).r) << v;
        if (v > 0 && v < 255) {
            EXPECT_GT(curve[v], v) << "lifts " << v;
        }
    }
}

TEST(AdjustPixels, AllZeroCopiesTheBase) {
    TBitmap base = RandomBitmap(67, 13, 5);
    for (const TNamedPath& p : Paths()) {
        TBitmap out(67, 13);
        AdjustPixels(base, nullptr, out, {}, p.Path);
        EXPECT_TRUE(SamePixels(out, base)) << p.Name;
    }
}

TEST(AdjustPixels, RefusesBitmapsOfAnotherFormatOrSize) {
    TBitmap base = RandomBitmap(8, 8, 1);
    TBitmap smaller(8, 7), indexed(8, 8, TPixelFormat::pf8bit), out(8, 8);
    const TBitmap before = out;
    EXPECT_THROW(AdjustPixels(base, nullptr, smaller, {}), EInvalidOperation);
    EXPECT_THROW(AdjustPixels(indexed, nullptr, out, {}), EInvalidOperation);
    EXPECT_THROW(AdjustPixels(base, &smaller, out, {}), EInvalidOperation);
    EXPECT_TRUE(SamePixels(out, before));
}

TEST(AdjustPixels, WorksInPlace) {
    const TBitmap original = RandomBitmap(199, 5, 3);
    TAdjustValues v{.Brightness = 20, .Contrast = 60, .Saturation = 90};
    TBitmap want = ReferenceAdjust(original, nullptr, v);
    for (const TNamedPath& p : Paths()) {
        TBitmap base = original;
        AdjustPixels(base, nullptr, base, v, p.Path);
        EXPECT_TRUE(SamePixels(base, want)) << p.Name;
    }
}

// Every colour of the cube through the rules that mix channels: grey scale, saturation,
// solarize, and the sliders together with noise.
TEST(AdjustPixels, EveryColourMatchesTheReference) {
    const TBitmap colours = EveryColour();
    const TBitmap noise = RandomBitmap(colours.Width(), colours.Height(), 11);
    ExpectMatchesReference(colours, nullptr, {.GrayScale = true});
    ExpectMatchesReference(colours, nullptr, {.Saturation = 100, .Solorize = 128});
    ExpectMatchesReference(colours, nullptr,
                           {.Brightness = -37, .Contrast = 120, .Saturation = 80});
    ExpectMatchesReference(colours, &noise,
                           {.Brightness = 37, .Contrast = -120, .Saturation = 200});
}

// Each setting alone over its list, then random mixtures of them, each with and without
// noise. The lists hold the slider ends, the limits of the vector code and values far
// beyond anything the setters let through.
TEST(AdjustPixels, SweepOfSettingsMatchesTheReference) {
    const TBitmap base = EveryChannelValue();
    const TBitmap noise = RandomBitmap(base.Width(), base.Height(), 7);
    const std::vector<int> brightness = {-5000, -4097, -4096, -256, -255,    -128,
                                         -127,  -1,    1,     77,   128,     129,
                                         255,   256,   4096,  5000, INT_MAX, INT_MIN};
    const std::vector<int> contrast = {INT_MIN, -512, -511, -510, -509,     -255,   -254,
                                       -100,    -1,   1,    100,  254,      255,    509,
                                       510,     511,  512,  1000, 16000000, INT_MAX};
    const std::vector<int> light = {INT_MIN, -1000000, -258, -257, -1,     1,
                                    128,     255,      257,  258,  INT_MAX};
    const std::vector<int> saturation = {INT_MIN, -1000, -256,  -255,  -254,    -1,     1,
                                         100,     255,   32639, 32640, 1000000, INT_MAX};
    // 300 is past the point where every value has reached 0 or 255; it is slow in the
    // reference, so only the single-setting list has it.
    const std::vector<int> split = {-3, 1, 2, 10};
    const std::vector<int> posterize = {INT_MIN, -7,  1,   2,   3,    100,
                                        170,     255, 509, 510, 1000, INT_MAX};
    const std::vector<int> solarize = {-5, 1, 128, 254, 255, 300};

    std::vector<TAdjustValues> configs;
    // Every single setting goes in twice, once with noise and once without.
    for (int b : brightness)
        configs.push_back({.Brightness = b});
    for (int c : contrast)
        configs.push_back({.Contrast = c});
    for (int l : light)
        configs.push_back({.Lightness = l});
    for (int d : light)
        configs.push_back({.Darkness = d});
    for (int s : saturation)
        configs.push_back({.Saturation = s});
    for (int s : split)
        configs.push_back({.Splitlight = s});
    configs.push_back({.Splitlight = 300});
    for (int p : posterize)
        configs.push_back({.Posterize = p});
    for (int s : solarize)
        configs.push_back({.Solorize = s});
    configs.push_back({.GrayScale = true});
    configs.push_back({.Invert = true});
    const std::size_t singles = configs.size();
    for (std::size_t i = 0; i < singles; ++i)
        configs.push_back(configs[i]);

    std::mt19937 gen(2024);
    auto pick = [&](const std::vector<int>& list) {
        // Half of the time the setting stays at 0.
        return gen() % 2 ? list[gen() % list.size()] : 0;
    };
    const int mixtures = kSanitized ? 60 : 400;
    for (int i = 0; i < mixtures; ++i) {
        TAdjustValues v;
        v.Brightness = pick(brightness);
        v.Contrast = pick(contrast);
        v.GrayScale = gen() % 4 == 0;
        v.Lightness = pick(light);
        v.Darkness = pick(light);
        v.Saturation = pick(saturation);
        v.Splitlight = gen() % 3 == 0 ? pick(split) : 0;
        v.Invert = gen() % 2;
        if (gen() % 2)
            v.Posterize = pick(posterize);
        else
            v.Solorize = pick(solarize);
        configs.push_back(v);
    }
    // The sliders alone, as the main window drives them, across their whole range.
    for (int s = -255; s <= 255; s += 51)
        configs.push_back({.Brightness = -s / 3, .Contrast = s, .Saturation = -s});

    for (std::size_t i = 0; i < configs.size(); ++i) {
        const bool withNoise = i < 2 * singles ? i >= singles : i % 2 == 1;
        ExpectMatchesReference(base, withNoise ? &noise : nullptr, configs[i]);
        if (HasFailure()) return;
    }
}

// Every saturation the slider reaches, each over every distance a channel can have from its
// pixel's mean: S + 255 takes every remainder modulo 255 and the whole parts 0, 1 and 2.
TEST(AdjustPixels, EverySaturationOfTheSliderMatchesTheReference) {
    // (v, w, w) for every v and w: v − m runs over −170 .. 170.
    const TBitmap base = MakeBitmap(256, 256, [](int x, int y) { return Rgb{x, y, y}; });
    for (int s = -255; s <= 255; s += kSanitized ? 7 : 1) {
        ExpectMatchesReference(base, nullptr, {.Saturation = s});
        if (HasFailure()) return;
    }
}

// Narrow pictures run the heads and tails of the vector rows only, or nearly: every width
// up to three blocks of 64 pixels, with rows starting at many offsets from a cache line.
TEST(AdjustPixels, EveryWidthUpToThreeBlocks) {
    const TAdjustValues configs[] = {{.Brightness = 9, .Contrast = 140, .Saturation = 70},
                                     {.GrayScale = true, .Invert = true},
                                     {.Contrast = -30, .Invert = true},
                                     {.Lightness = 40, .Solorize = 90}};
    for (int width = 1; width <= 193; ++width) {
        TBitmap base = RandomBitmap(width, 3, width);
        TBitmap noise = RandomBitmap(width, 3, width + 1000);
        for (const TAdjustValues& v : configs) {
            ExpectMatchesReference(base, &noise, v);
            ExpectMatchesReference(base, nullptr, v);
        }
        if (HasFailure()) return;
    }
}
