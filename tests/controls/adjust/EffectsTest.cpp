// SPDX-License-Identifier: GPL-2.0-or-later
// The effect settings as the control holds them: limits, exclusive groups, the upkeep of
// the filter cache and the noise layer, and the pass through the two pictures.
#include <gtest/gtest.h>

#include <functional>

#include "AdjustReference.h"
#include "TestPictures.h"
#include "controls/adjust/ColorizerEffects.h"
#include "controls/adjust/EmbossBitmap.h"
#include "controls/adjust/SplitBlur.h"
#include "controls/adjust/Tile.h"

namespace {

using TSetter = std::function<void(TColorizerEffects&)>;

// The two pictures of a control and its effects, loaded as the control loads a source:
// the processed picture becomes a copy, both layers are freed and the pass runs.
struct TControl {
    // Members are constructed in the order of their declaration, so both pictures must stay above
    // effects, which is built from them.
    TPicture original, processed;
    TColorizerEffects effects{original, processed};
    int repaints = 0;

    TControl() {
        // The callback holds this, so a TControl has to stay where it was made: a copy would go on
        // counting in the original. Each call is taken as one pass.
        effects.OnRepaint = [this] { ++repaints; };
    }
    // Settings are left alone: a filter or noise chosen before a second Load is built again for
    // the new source. The layers are freed before the pass, so it cannot pick up those of the
    // previous source.
    void Load(const TBitmap& source) {
        original.SetGraphic(&source);
        processed.SetGraphic(&source);
        effects.FreeLayers();
        effects.ApplyAdjustments();
    }
    const TBitmap& Source() const { return *dynamic_cast<const TBitmap*>(original.Graphic()); }
    const TBitmap& Out() const { return *dynamic_cast<const TBitmap*>(processed.Graphic()); }
    // Lets tests mark a pixel by hand. A filter must be on, as otherwise there is no cache to
    // refer to.
    TBitmap& Cache() { return const_cast<TBitmap&>(*effects.FilterCache()); }
};

// A flat picture wide enough for the vector rows, through the setters; every pixel must
// come out alike.
Rgb Through(const TSetter& set, Rgb in) {
    // 70 is no multiple of 8, 16 or 32, so a row worked in such blocks also leaves single pixels
    // over, 64 + 6 with 16. The whole second row is compared with the first pixel of the first.
    TControl c;
    c.Load(FlatBitmap(70, 2, in));
    set(c.effects);
    Rgb out = PixelAt(c.Out(), 0, 0);
    for (int x = 0; x < 70; ++x)
        EXPECT_EQ(PixelAt(c.Out(), x, 1), out);
    return out;
}

} // namespace

// The contrast rows fit a change of (value - 127) * contrast / 255, cut towards zero. At 255, 63
// gets -64 and ends at 0, while 190 gets 63 and ends at 253. At -100, 0 gains 49 and 255 loses 50.
// Saturation does the same with the distance from the pixel's average: at 100, 200 lies 100 above
// it and gains 39.
TEST(Effects, SliderEndsAndEdges) {
    struct Case {
        const char* what;
        TSetter set;
        // Grey scale weighs the channels by 0.30, 0.59 and 0.11: pure red gives 76.5, which goes
        // to the even 76. For 0, 5, 5 the sum is 3.5 on paper, and to even that would be 4, so the
        // expected 3 shows it falling just below. Split light follows a sine: 85 is a third of
        // 255, and 255 * sin 30° = 127.5 becomes 128.
        Rgb in, out;
    } cases[] = {
        {"nothing set", [](auto&) {}, {13, 77, 250}, {13, 77, 250}},
        {"brightness 255",
         [](auto& e) { e.SetPicBrightness(255); },
         {10, 100, 200},
         {255, 255, 255}},
        {"brightness -255", [](auto& e) { e.SetPicBrightness(-255); }, {10, 100, 255}, {0, 0, 0}},
        {"contrast 255 low", [](auto& e) { e.SetPicContrast(255); }, {63, 64, 127}, {0, 1, 127}},
        {"contrast 255 high",
         [](auto& e) { e.SetPicContrast(255); },
         {128, 190, 191},
         {129, 253, 255}},
        {"contrast -255", [](auto& e) { e.SetPicContrast(-255); }, {0, 100, 255}, {127, 127, 127}},
        {"contrast 100", [](auto& e) { e.SetPicContrast(100); }, {0, 200, 255}, {0, 228, 255}},
        {"contrast -100", [](auto& e) { e.SetPicContrast(-100); }, {0, 0, 255}, {49, 49, 205}},
        {"saturation 255", [](auto& e) { e.SetPicSaturation(255); }, {200, 100, 0}, {255, 100, 0}},
        {"saturation -255",
         [](auto& e) { e.SetPicSaturation(-255); },
         {200, 100, 0},
         {100, 100, 100}},
        {"saturation 100", [](auto& e) { e.SetPicSaturation(100); }, {200, 100, 0}, {239, 100, 0}},
        {"brightness 50 in one sum with contrast 255",
         [](auto& e) {
             // Both changes are added before the result is limited to 0..255. For 30 that is 30 -
             // 97 + 50 = -17, hence 0; limiting after the contrast would give 0 + 50 = 50. For 100
             // it is 100 - 27 + 50 = 123.
             e.SetPicContrast(255);
             e.SetPicBrightness(50);
         },
         {100, 30, 200},
         {123, 0, 255}},
        {"lightness 255", [](auto& e) { e.SetPicLightness(255); }, {0, 100, 200}, {255, 255, 255}},
        {"darkness 255", [](auto& e) { e.SetPicDarkness(255); }, {0, 100, 255}, {0, 0, 0}},
        {"split light 1", [](auto& e) { e.SetPicSplitlight(1); }, {85, 128, 1}, {128, 181, 2}},
        {"posterize 1", [](auto& e) { e.SetPicPosterize(1); }, {13, 77, 250}, {13, 77, 250}},
        {"posterize 100, 300 clamped",
         [](auto& e) { e.SetPicPosterize(100); },
         {50, 150, 255},
         {0, 200, 255}},
        {"solarize 255 leaves average 0",
         [](auto& e) { e.SetPicSolorize(255); },
         {1, 1, 0},
         {1, 1, 0}},
        {"solarize 255 on black", [](auto& e) { e.SetPicSolorize(255); }, {0, 0, 0}, {0, 0, 0}},
        {"solarize 255 average 1",
         [](auto& e) { e.SetPicSolorize(255); },
         {1, 1, 1},
         {254, 254, 254}},
        {"solarize 255", [](auto& e) { e.SetPicSolorize(255); }, {200, 10, 30}, {55, 245, 225}},
        {"grey 76.5 to even", [](auto& e) { e.SetPicGrayScale(true); }, {255, 0, 0}, {76, 76, 76}},
        {"grey 150.45", [](auto& e) { e.SetPicGrayScale(true); }, {0, 255, 0}, {150, 150, 150}},
        {"grey 28.05", [](auto& e) { e.SetPicGrayScale(true); }, {0, 0, 255}, {28, 28, 28}},
        {"grey 3.5 just below", [](auto& e) { e.SetPicGrayScale(true); }, {0, 5, 5}, {3, 3, 3}},
        {"invert", [](auto& e) { e.SetPicInvert(true); }, {0, 100, 255}, {255, 155, 0}},
        {"posterize cleared by solarize",
         [](auto& e) {
             // The result is the plain inversion of the input, 255 - 50, 255 - 150 and 255 - 255,
             // so nothing of posterize is left.
             e.SetPicPosterize(100);
             e.SetPicSolorize(255);
         },
         {50, 150, 255},
         {205, 105, 0}},
        {"solarize cleared by posterize",
         [](auto& e) {
             // Posterize goes to the nearest multiple of its value, halves to the even one: 50 /
             // 100 = 0.5 gives 0, 150 / 100 = 1.5 gives 200, and 255 gives 300, limited to 255.
             // These are the figures without solarize.
             e.SetPicSolorize(255);
             e.SetPicPosterize(100);
         },
         {50, 150, 255},
         {0, 200, 255}},
    };
    // Through makes a new control for each row, so no setting carries over. In the solarize rows
    // the integer average decides: 1, 1, 0 has 2 / 3 = 0 and stays, 1, 1, 1 is inverted.
    for (const Case& c : cases)
        EXPECT_EQ(Through(c.set, c.in), c.out) << c.what;
}

TEST(Effects, LimitsOnStoring) {
    struct Case {
        const char* what;
        std::function<void(TColorizerEffects&, int)> set;
        std::function<int(const TColorizerEffects&)> get;
        // Some settings are limited at one end only: contrast and saturation stop at -255 but keep
        // large values, lightness and darkness stop at 255 but keep -100000. Mosaic's upper limit
        // depends on the source, so without one 5000 is stored as it is.
        int value, stored;
    } cases[] = {
        {"brightness", &TColorizerEffects::SetPicBrightness, &TColorizerEffects::PicBrightness, 300,
         255},
        {"brightness", &TColorizerEffects::SetPicBrightness, &TColorizerEffects::PicBrightness,
         -300, -255},
        {"contrast", &TColorizerEffects::SetPicContrast, &TColorizerEffects::PicContrast, -300,
         -255},
        {"contrast", &TColorizerEffects::SetPicContrast, &TColorizerEffects::PicContrast, 100000,
         100000},
        {"lightness", &TColorizerEffects::SetPicLightness, &TColorizerEffects::PicLightness, 300,
         255},
        {"lightness", &TColorizerEffects::SetPicLightness, &TColorizerEffects::PicLightness,
         -100000, -100000},
        {"darkness", &TColorizerEffects::SetPicDarkness, &TColorizerEffects::PicDarkness, 300, 255},
        {"darkness", &TColorizerEffects::SetPicDarkness, &TColorizerEffects::PicDarkness, -100000,
         -100000},
        {"saturation", &TColorizerEffects::SetPicSaturation, &TColorizerEffects::PicSaturation,
         -300, -255},
        {"saturation", &TColorizerEffects::SetPicSaturation, &TColorizerEffects::PicSaturation,
         5000, 5000},
        {"split light", &TColorizerEffects::SetPicSplitlight, &TColorizerEffects::PicSplitlight, 11,
         10},
        {"split light", &TColorizerEffects::SetPicSplitlight, &TColorizerEffects::PicSplitlight, -1,
         0},
        {"colour noise", &TColorizerEffects::SetPicColorNoise, &TColorizerEffects::PicColorNoise,
         -5, 0},
        {"mono noise", &TColorizerEffects::SetPicMonoNoise, &TColorizerEffects::PicMonoNoise, -5,
         0},
        {"posterize", &TColorizerEffects::SetPicPosterize, &TColorizerEffects::PicPosterize, -3, 0},
        {"posterize", &TColorizerEffects::SetPicPosterize, &TColorizerEffects::PicPosterize, 1000,
         1000},
        {"solarize", &TColorizerEffects::SetPicSolorize, &TColorizerEffects::PicSolorize, 300, 255},
        {"solarize", &TColorizerEffects::SetPicSolorize, &TColorizerEffects::PicSolorize, -1, 0},
        {"mosaic without a source", &TColorizerEffects::SetPicMosaic, &TColorizerEffects::PicMosaic,
         5000, 5000},
        {"mosaic", &TColorizerEffects::SetPicMosaic, &TColorizerEffects::PicMosaic, -1, 0},
        {"split blur", &TColorizerEffects::SetPicSplitBlur, &TColorizerEffects::PicSplitBlur, 300,
         255},
        {"gaussian blur", &TColorizerEffects::SetPicGaussianBlur,
         &TColorizerEffects::PicGaussianBlur, 51, 50},
        {"anti-alias", &TColorizerEffects::SetPicAntiAlias, &TColorizerEffects::PicAntiAlias, 51,
         50},
        {"trace", &TColorizerEffects::SetPicTrace, &TColorizerEffects::PicTrace, 11, 10},
        {"tile without a source", &TColorizerEffects::SetPicTile, &TColorizerEffects::PicTile, 20,
         20},
        {"tile", &TColorizerEffects::SetPicTile, &TColorizerEffects::PicTile, -2, 0},
    };
    for (const Case& c : cases) {
        TControl control;
        c.set(control.effects, c.value);
        EXPECT_EQ(c.get(control.effects), c.stored) << c.what << " " << c.value;
        // Without a source no pass runs and nothing is built.
        EXPECT_EQ(control.repaints, 0) << c.what;
        EXPECT_EQ(control.effects.NoiseLayer(), nullptr) << c.what;
        EXPECT_EQ(control.effects.FilterCache(), nullptr) << c.what;
    }
    TControl control;
    control.Load(RandomBitmap(30, 20, 1));
    // With a 30 by 20 source in place the same 5000 is now cut to 30, not to the height of 20.
    control.effects.SetPicMosaic(5000);
    EXPECT_EQ(control.effects.PicMosaic(), 30);
}

TEST(Effects, EverySetterRunsOnePass) {
    TControl c;
    c.Load(RandomBitmap(12, 12, 2));
    const int before = c.repaints;
    c.effects.SetPicBrightness(c.effects.PicBrightness()); // unchanged value: the pass still runs
    c.effects.SetPicInvert(true);
    c.effects.SetPicTrace(2);
    EXPECT_EQ(c.repaints, before + 3);
}

TEST(Effects, FilterGroupIsExclusiveAndZeroFreesTheCache) {
    TControl c;
    const TBitmap source = RandomBitmap(40, 30, 3);
    c.Load(source);
    c.effects.SetPicEmboss(true);
    ASSERT_NE(c.effects.FilterCache(), nullptr);
    c.effects.SetPicMosaic(4);
    EXPECT_FALSE(c.effects.PicEmboss());
    EXPECT_EQ(c.effects.PicMosaic(), 4);
    c.effects.SetPicTrace(3);
    EXPECT_EQ(c.effects.PicMosaic(), 0);
    c.effects.SetPicTile(0); // a sibling set to 0 switches the group off
    EXPECT_EQ(c.effects.PicTrace(), 0);
    EXPECT_EQ(c.effects.FilterCache(), nullptr);
    EXPECT_TRUE(SamePixels(c.Out(), source));

    c.effects.SetPicEmboss(true);
    // Mosaic is already 0 here, yet setting it to 0 still switches emboss off: a setter acts on
    // its whole group and not just on its own value.
    c.effects.SetPicMosaic(0);
    EXPECT_FALSE(c.effects.PicEmboss());
    EXPECT_EQ(c.effects.FilterCache(), nullptr);
    EXPECT_TRUE(SamePixels(c.Out(), source));
}

TEST(Effects, NoiseGroupIsExclusiveAndZeroFreesTheLayer) {
    TControl c;
    const TBitmap source = FlatBitmap(50, 40, {100, 100, 100});
    c.Load(source);
    c.effects.SetPicColorNoise(200);
    ASSERT_NE(c.effects.NoiseLayer(), nullptr);
    c.effects.SetPicMonoNoise(200);
    EXPECT_EQ(c.effects.PicColorNoise(), 0);
    // Mono noise: every pixel of the flat picture stays grey.
    for (int x = 0; x < 50; ++x) {
        Rgb p = PixelAt(c.Out(), x, 7);
        EXPECT_TRUE(p.r == p.g && p.g == p.b) << x;
    }
    c.effects.SetPicColorNoise(0);
    EXPECT_EQ(c.effects.PicMonoNoise(), 0);
    EXPECT_EQ(c.effects.NoiseLayer(), nullptr);
    EXPECT_TRUE(SamePixels(c.Out(), source));
}

// The ten colour settings never redraw the noise or re-run a filter: a byte changed by
// hand in the cache survives all of them, and the layer keeps its bytes.
TEST(Effects, ColourSettingsKeepTheCacheAndTheLayer) {
    TControl c;
    const TBitmap source = RandomBitmap(64, 16, 4);
    c.Load(source);
    c.effects.SetPicColorNoise(90);
    c.effects.SetPicEmboss(true);
    // The pointers are kept to compare identity and the copy to compare contents, so both a
    // replaced layer and one redrawn in place are noticed.
    const TBitmap* layer = c.effects.NoiseLayer();
    const TBitmap* cache = c.effects.FilterCache();
    const TBitmap layerBytes = *layer;
    SetPixel(c.Cache(), 5, 3, {1, 2, 3});
    // Grey scale is switched off again so that the final comparison is made in colour. Solarize
    // comes last and clears posterize.
    const TSetter colourSetters[] = {
        [](auto& e) { e.SetPicBrightness(12); },  [](auto& e) { e.SetPicContrast(-40); },
        [](auto& e) { e.SetPicGrayScale(true); }, [](auto& e) { e.SetPicGrayScale(false); },
        [](auto& e) { e.SetPicLightness(9); },    [](auto& e) { e.SetPicDarkness(7); },
        [](auto& e) { e.SetPicSaturation(60); },  [](auto& e) { e.SetPicSplitlight(2); },
        [](auto& e) { e.SetPicInvert(true); },    [](auto& e) { e.SetPicPosterize(3); },
        [](auto& e) { e.SetPicSolorize(40); },
    };
    for (const TSetter& set : colourSetters) {
        set(c.effects);
        // Assertions and not expectations: if the layer or cache has been replaced, the old
        // pointer may dangle and the lines below would read through it.
        ASSERT_EQ(c.effects.NoiseLayer(), layer);
        ASSERT_EQ(c.effects.FilterCache(), cache);
        ASSERT_TRUE(SamePixels(*layer, layerBytes));
        ASSERT_EQ(PixelAt(*cache, 5, 3), (Rgb{1, 2, 3}));
    }
    // The pass reads exactly the cache and the layer.
    EXPECT_TRUE(SamePixels(c.Out(), ReferenceAdjust(*cache, layer, c.effects.Values().Colour)));
}

// Setting a filter or a noise again, even to the same value, builds it anew.
TEST(Effects, SettingAgainRebuilds) {
    TControl c;
    const TBitmap source = RandomBitmap(64, 16, 5);
    c.Load(source);
    c.effects.SetPicEmboss(true);
    // A rebuild that was skipped would leave this mark in the cache. Comparing with the source
    // embossed once also shows that the filter does not start from its own earlier result.
    SetPixel(c.Cache(), 5, 3, {1, 2, 3});
    c.effects.SetPicEmboss(true);
    TBitmap embossed = source;
    EmbossBitmap(embossed);
    EXPECT_TRUE(SamePixels(*c.effects.FilterCache(), embossed));

    c.effects.SetPicColorNoise(255);
    // A copy, because the second call replaces the layer. Over 1024 pixels, two random draws will
    // not agree by chance.
    const TBitmap first = *c.effects.NoiseLayer();
    c.effects.SetPicColorNoise(255);
    EXPECT_FALSE(SamePixels(*c.effects.NoiseLayer(), first));
}

// A new source frees both; the pass then draws new noise and rebuilds the cache from it.
TEST(Effects, NewSourceRebuildsBoth) {
    TControl c;
    c.Load(RandomBitmap(30, 20, 6));
    c.effects.SetPicColorNoise(120);
    c.effects.SetPicSplitBlur(4);
    const TBitmap oldLayer = *c.effects.NoiseLayer();

    c.effects.FreeLayers();
    EXPECT_EQ(c.effects.NoiseLayer(), nullptr);
    EXPECT_EQ(c.effects.FilterCache(), nullptr);

    const TBitmap next = RandomBitmap(30, 20, 7);
    c.Load(next);
    ASSERT_NE(c.effects.NoiseLayer(), nullptr);
    ASSERT_NE(c.effects.FilterCache(), nullptr);
    EXPECT_FALSE(SamePixels(*c.effects.NoiseLayer(), oldLayer));
    // The expected cache is the new source blurred and nothing else: the noise is added later, by
    // the pass, on top of the filtered picture.
    TBitmap blurred = next;
    SplitBlurBitmap(blurred, 4);
    EXPECT_TRUE(SamePixels(*c.effects.FilterCache(), blurred));
    EXPECT_TRUE(SamePixels(c.Out(), ReferenceAdjust(blurred, c.effects.NoiseLayer(), {})));

    // A source of another size, loaded without freeing: the old layers are not read.
    TControl d;
    d.Load(RandomBitmap(10, 10, 8));
    d.effects.SetPicMonoNoise(50);
    d.effects.SetPicEmboss(true);
    const TBitmap wide = RandomBitmap(25, 15, 9);
    // Load would free the layers, so it is bypassed. The 10 by 10 ones are still there when the
    // pass meets a 25 by 15 source, and it has to build them anew.
    d.original.SetGraphic(&wide);
    d.processed.SetGraphic(&wide);
    d.effects.ApplyAdjustments();
    EXPECT_EQ(d.effects.NoiseLayer()->Width(), 25);
    EXPECT_EQ(d.effects.FilterCache()->Width(), 25);
}

TEST(Effects, ClearedSourceRunsNoPassAndKeepsTheLayers) {
    TControl c;
    c.Load(RandomBitmap(20, 20, 10));
    c.effects.SetPicColorNoise(30);
    c.effects.SetPicMosaic(3);
    const TBitmap shown = c.Out();
    // Only the original is emptied; processed keeps its bitmap, so what was shown before can still
    // be compared after the setter.
    c.original.Clear();
    const int before = c.repaints;
    c.effects.SetPicBrightness(100);
    EXPECT_EQ(c.repaints, before);
    EXPECT_TRUE(SamePixels(c.Out(), shown));
    EXPECT_NE(c.effects.NoiseLayer(), nullptr);
    EXPECT_NE(c.effects.FilterCache(), nullptr);
}

TEST(Effects, TileCounts) {
    TControl c;
    const TBitmap hundred = RandomBitmap(100, 100, 11);
    c.Load(hundred);
    c.effects.SetPicTile(20);
    // Asked for 20 tiles across 100 pixels, the setter stores 10, so each tile is 100 / 10 = 10
    // pixels wide and high.
    EXPECT_EQ(c.effects.PicTile(), 10);
    TBitmap tile;
    ShrinkBitmap(hundred, tile, 10, 10);
    const TBitmap& cache = *c.effects.FilterCache();
    // Steps of 3 and 7 share no factor with 10, so the sampled rows and columns still reach all
    // 100 positions within a tile.
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 100; x += 7)
            ASSERT_EQ(PixelAt(cache, x, y), PixelAt(tile, x % 10, y % 10));

    TControl big;
    big.Load(RandomBitmap(800, 600, 12));
    big.effects.SetPicTile(2);
    EXPECT_EQ(big.effects.PicTile(), 2);
    const TBitmap& four = *big.effects.FilterCache();
    // Two tiles each way on 800 by 600 are 400 by 300 each; a pixel of the first must reappear 400
    // to the right, 300 below and at both offsets together.
    for (int y = 0; y < 300; y += 11)
        for (int x = 0; x < 400; x += 13) {
            ASSERT_EQ(PixelAt(four, x, y), PixelAt(four, x + 400, y));
            ASSERT_EQ(PixelAt(four, x, y), PixelAt(four, x, y + 300));
            ASSERT_EQ(PixelAt(four, x, y), PixelAt(four, x + 400, y + 300));
        }

    TControl small;
    const TBitmap nine = RandomBitmap(9, 9, 13);
    // At 9 by 9 a request for 3 tiles is stored as 0, which switches the filter off: no cache is
    // built and the source comes through unchanged.
    small.Load(nine);
    small.effects.SetPicTile(3);
    EXPECT_EQ(small.effects.PicTile(), 0);
    EXPECT_EQ(small.effects.FilterCache(), nullptr);
    EXPECT_TRUE(SamePixels(small.Out(), nine));
}

TEST(Effects, GaussianBlurRunsOnePassMoreThanItsValue) {
    TControl c;
    const TBitmap source = RandomBitmap(30, 30, 14);
    c.Load(source);
    c.effects.SetPicGaussianBlur(1);
    TBitmap want = source;
    // The second argument is the number of passes, so the stored value 1 has to match 2 here.
    GaussianBlurBitmap(want, 2); // the blur itself is checked against the rule in FilterTest
    EXPECT_TRUE(SamePixels(*c.effects.FilterCache(), want));
}
