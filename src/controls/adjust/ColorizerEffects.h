// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <memory>

#include "controls/adjust/Adjustments.h"
#include "controls/adjust/Tile.h"
#include "graphics/Bitmap.h"
#include "graphics/Picture.h"

// The nineteen effect properties of the adjustable picture control, the filter cache and
// the noise layer they keep, and the pass that derives the adjusted picture from the
// source. The control owns the two pictures and holds one of these beside them.
//
// Every setter limits and stores its value, applies its side effects and runs the pass,
// even when the value is unchanged (setting a noise again draws new noise, setting a
// filter again rebuilds the cache). Exclusive groups: the seven structural filters (the
// last set wins, a 0 switches all off and frees the cache), colour and mono noise (the
// same for the layer), posterize and solarize. The colour properties keep the cache and
// the layer, so moving a slider costs exactly one pass.
// The values of the nineteen effects: the colour settings the pass applies, the noise and
// the structural filters.
struct TEffectValues {
    TAdjustValues Colour;
    int ColorNoise = 0;
    int MonoNoise = 0;
    bool Emboss = false;
    int Mosaic = 0;
    int SplitBlur = 0;
    int GaussianBlur = 0;
    int AntiAlias = 0;
    int Trace = 0;
    int Tile = 0;
};

class TColorizerEffects {
public:
    // original is the source picture, processed the adjusted one; neither is owned.
    TColorizerEffects(TPicture& original, TPicture& processed)
        : FOriginal(original), FProcessed(processed) {}

    int PicBrightness() const { return FValues.Colour.Brightness; }
    int PicContrast() const { return FValues.Colour.Contrast; }
    bool PicGrayScale() const { return FValues.Colour.GrayScale; }
    int PicLightness() const { return FValues.Colour.Lightness; }
    int PicDarkness() const { return FValues.Colour.Darkness; }
    int PicSaturation() const { return FValues.Colour.Saturation; }
    int PicSplitlight() const { return FValues.Colour.Splitlight; }
    bool PicInvert() const { return FValues.Colour.Invert; }
    int PicColorNoise() const { return FValues.ColorNoise; }
    int PicMonoNoise() const { return FValues.MonoNoise; }
    int PicPosterize() const { return FValues.Colour.Posterize; }
    int PicSolorize() const { return FValues.Colour.Solorize; }
    bool PicEmboss() const { return FValues.Emboss; }
    int PicMosaic() const { return FValues.Mosaic; }
    int PicSplitBlur() const { return FValues.SplitBlur; }
    int PicGaussianBlur() const { return FValues.GaussianBlur; }
    int PicAntiAlias() const { return FValues.AntiAlias; }
    int PicTrace() const { return FValues.Trace; }
    int PicTile() const { return FValues.Tile; }

    void SetPicBrightness(int value); // -255 .. 255
    void SetPicContrast(int value);   // >= -255
    void SetPicGrayScale(bool value);
    void SetPicLightness(int value);  // <= 255
    void SetPicDarkness(int value);   // <= 255
    void SetPicSaturation(int value); // >= -255
    void SetPicSplitlight(int value); // 0 .. 10
    void SetPicInvert(bool value);
    void SetPicColorNoise(int value); // >= 0; mono noise := 0
    void SetPicMonoNoise(int value);  // >= 0; colour noise := 0
    void SetPicPosterize(int value);  // >= 0; solarize := 0
    void SetPicSolorize(int value);   // 0 .. 255; posterize := 0
    void SetPicEmboss(bool value);
    void SetPicMosaic(int value);       // 0 .. max(width, height) of the source
    void SetPicSplitBlur(int value);    // 0 .. 255
    void SetPicGaussianBlur(int value); // 0 .. 50
    void SetPicAntiAlias(int value);    // 0 .. 50
    void SetPicTrace(int value);        // 0 .. 10
    void SetPicTile(int value);         // >= 0, then as the tile layout says

    // Writes the processed picture's pixels from the base (the source, or the filter cache
    // when a filter is active) and the noise layer, then raises OnRepaint. Draws a missing
    // noise layer and builds a missing cache first. Does nothing unless both pictures hold
    // bitmaps. Raises no change notification of the processed picture.
    void ApplyAdjustments();

    // Frees the noise layer and the filter cache: the control does this when a new source
    // arrives, then runs the pass, which rebuilds what is active.
    void FreeLayers();

    const TBitmap* NoiseLayer() const { return FNoiseLayer.get(); }
    const TBitmap* FilterCache() const { return FFilterCache.get(); }

    // Every effect's value at once, as the setters stored them.
    const TEffectValues& Values() const { return FValues; }

    // Raised after every pass that wrote pixels, for the control to repaint.
    std::function<void()> OnRepaint;
    // Asked right before every pass, with the bitmap it writes: who reads the rows as the
    // pass writes them (see AdjustPixels), or nullptr. What it answers must last until
    // the pass returns.
    std::function<const TAdjustedRows*(TBitmap& dest)> OnPassStarts;

private:
    enum class TFilter { Emboss, Mosaic, SplitBlur, GaussianBlur, AntiAlias, Trace, Tile };

    void StoreFilter(TFilter filter, int value);
    void BuildFilterCache(TFilter filter, const TTileLayout& tiles);
    void StoreNoise(bool mono, int value);
    bool FilterActive(TFilter filter) const;
    int FilterValue(TFilter filter) const;
    const TBitmap* SourceBitmap() const;

    TPicture& FOriginal;
    TPicture& FProcessed;
    std::unique_ptr<TBitmap> FNoiseLayer;
    std::unique_ptr<TBitmap> FFilterCache;

    TEffectValues FValues;
};
