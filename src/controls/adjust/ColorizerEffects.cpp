// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/ColorizerEffects.h"

#include <algorithm>

#include "controls/adjust/AntiAlias.h"
#include "controls/adjust/EmbossBitmap.h"
#include "controls/adjust/MosaicBitmap.h"
#include "controls/adjust/Noise.h"
#include "controls/adjust/SplitBlur.h"
#include "controls/adjust/Tile.h"
#include "controls/adjust/TraceBitmap.h"

namespace {

// Keeps the effect settings of a picture and derives the processed picture from the original. Each
// setter limits and stores its value, then calls ApplyAdjustments, which picks the source or the
// filter cache as base and hands it with the noise layer to AdjustPixels. The cache and the layer
// are derived data: they can be dropped at any time, because the pass rebuilds them from the
// stored values. Filters start from a fresh copy of the source, so they do not pile up.
int Limit(int value, int low, int high) {
    return std::clamp(value, low, high);
}

bool SameSize(const TBitmap& a, const TBitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height();
}

} // namespace

void TColorizerEffects::SetPicBrightness(int value) {
    FPicBrightness = Limit(value, -255, 255);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicContrast(int value) {
    FPicContrast = std::max(value, -255);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicGrayScale(bool value) {
    FPicGrayScale = value;
    ApplyAdjustments();
}

void TColorizerEffects::SetPicLightness(int value) {
    FPicLightness = std::min(value, 255);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicDarkness(int value) {
    FPicDarkness = std::min(value, 255);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicSaturation(int value) {
    FPicSaturation = std::max(value, -255);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicSplitlight(int value) {
    FPicSplitlight = Limit(value, 0, 10);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicInvert(bool value) {
    FPicInvert = value;
    ApplyAdjustments();
}

void TColorizerEffects::SetPicColorNoise(int value) {
    StoreNoise(false, value);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicMonoNoise(int value) {
    StoreNoise(true, value);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicPosterize(int value) {
    FPicPosterize = std::max(value, 0);
    // Cleared even when value is 0, so at most one of posterize and solarize is ever non-zero.
    FPicSolorize = 0;
    ApplyAdjustments();
}

void TColorizerEffects::SetPicSolorize(int value) {
    FPicSolorize = Limit(value, 0, 255);
    FPicPosterize = 0;
    ApplyAdjustments();
}

void TColorizerEffects::SetPicEmboss(bool value) {
    StoreFilter(TFilter::Emboss, value ? 1 : 0);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicMosaic(int value) {
    StoreFilter(TFilter::Mosaic, value);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicSplitBlur(int value) {
    StoreFilter(TFilter::SplitBlur, value);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicGaussianBlur(int value) {
    StoreFilter(TFilter::GaussianBlur, value);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicAntiAlias(int value) {
    StoreFilter(TFilter::AntiAlias, value);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicTrace(int value) {
    StoreFilter(TFilter::Trace, value);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicTile(int value) {
    StoreFilter(TFilter::Tile, value);
    ApplyAdjustments();
}

TAdjustValues TColorizerEffects::ColourValues() const {
    TAdjustValues v;
    v.Brightness = FPicBrightness;
    v.Contrast = FPicContrast;
    v.GrayScale = FPicGrayScale;
    v.Lightness = FPicLightness;
    v.Darkness = FPicDarkness;
    v.Saturation = FPicSaturation;
    v.Splitlight = FPicSplitlight;
    v.Invert = FPicInvert;
    v.Posterize = FPicPosterize;
    v.Solorize = FPicSolorize;
    return v;
}

// Null both when the original holds no graphic and when its graphic is not a bitmap, so callers
// need one test for the two cases.
const TBitmap* TColorizerEffects::SourceBitmap() const {
    return dynamic_cast<const TBitmap*>(FOriginal.Graphic());
}

// StoreFilter keeps negative values out of the fields, so above 0 is the whole test for an active
// filter.
bool TColorizerEffects::FilterActive(TFilter filter) const {
    return FilterValue(filter) > 0;
}

int TColorizerEffects::FilterValue(TFilter filter) const {
    switch (filter) {
    case TFilter::Emboss:
        return FPicEmboss ? 1 : 0;
    case TFilter::Mosaic:
        return FPicMosaic;
    case TFilter::SplitBlur:
        return FPicSplitBlur;
    case TFilter::GaussianBlur:
        return FPicGaussianBlur;
    case TFilter::AntiAlias:
        return FPicAntiAlias;
    case TFilter::Trace:
        return FPicTrace;
    case TFilter::Tile:
        return FPicTile;
    }
    return 0;
}

void TColorizerEffects::StoreFilter(TFilter filter, int value) {
    // Clearing all seven fields before storing one keeps at most one filter active, which lets
    // ApplyAdjustments stop at the first it finds.
    FPicEmboss = false;
    FPicMosaic = FPicSplitBlur = FPicGaussianBlur = FPicAntiAlias = FPicTrace = FPicTile = 0;
    const TGraphic* source = FOriginal.Graphic();
    TTileLayout tiles;
    switch (filter) {
    case TFilter::Emboss:
        FPicEmboss = value != 0;
        break;
    case TFilter::Mosaic:
        FPicMosaic = std::max(value, 0);
        // For a 400 × 300 source a value of 1000 is stored as 400. Without a source the value
        // stays uncapped until ApplyAdjustments stores it again while building the missing cache.
        if (FPicMosaic > 0 && source)
            FPicMosaic = std::min(FPicMosaic, std::max(source->Width(), source->Height()));
        break;
    case TFilter::SplitBlur:
        FPicSplitBlur = Limit(value, 0, 255);
        break;
    case TFilter::GaussianBlur:
        FPicGaussianBlur = Limit(value, 0, 50);
        break;
    case TFilter::AntiAlias:
        FPicAntiAlias = Limit(value, 0, 50);
        break;
    case TFilter::Trace:
        FPicTrace = Limit(value, 0, 10);
        break;
    case TFilter::Tile:
        FPicTile = std::max(value, 0);
        if (FPicTile > 0 && source) {
            tiles = TileLayout(source->Width(), source->Height(), FPicTile);
            // The count from the layout replaces the requested one, so PicTile may return a
            // different number from the one that was set.
            FPicTile = tiles.Count;
        }
        break;
    }
    // Must come after the field is stored: BuildFilterCache reads the fields to see whether the
    // filter is active and how strong it is.
    BuildFilterCache(filter, tiles);
}

void TColorizerEffects::BuildFilterCache(TFilter filter, const TTileLayout& tiles) {
    const TBitmap* source = SourceBitmap();
    // Switching a filter off or having no source bitmap frees the cache, so a cache from an
    // earlier filter cannot be taken as the base.
    if (!FilterActive(filter) || !source) {
        FFilterCache.reset();
        return;
    }
    if (!FFilterCache) FFilterCache = std::make_unique<TBitmap>();
    *FFilterCache = *source;
    FFilterCache->SetPixelFormat(TPixelFormat::pf24bit);
    TBitmap& cache = *FFilterCache;
    switch (filter) {
    case TFilter::Emboss:
        EmbossBitmap(cache);
        break;
    case TFilter::Mosaic:
        MosaicBitmap(cache, FPicMosaic);
        break;
    case TFilter::SplitBlur:
        SplitBlurBitmap(cache, FPicSplitBlur);
        break;
    // n + 1 passes, not n.
    case TFilter::GaussianBlur:
        GaussianBlurBitmap(cache, FPicGaussianBlur + 1);
        break;
    case TFilter::AntiAlias:
        AntiAliasBitmap(cache, FPicAntiAlias);
        break;
    case TFilter::Trace:
        TraceBitmap(cache, FPicTrace);
        break;
    // The tile size comes from the count the setter was given: when the layout changed the
    // stored count, the tiles stay 10 × 10.
    case TFilter::Tile:
        TileBitmap(cache, *source, tiles.TileWidth, tiles.TileHeight);
        break;
    }
}

// Setting either kind of noise overwrites both fields, so setting colour noise to 0 also ends mono
// noise and frees the layer.
void TColorizerEffects::StoreNoise(bool mono, int value) {
    value = std::max(value, 0);
    FPicColorNoise = mono ? 0 : value;
    FPicMonoNoise = mono ? value : 0;
    const TGraphic* source = FOriginal.Graphic();
    if (value <= 0 || !source) {
        FNoiseLayer.reset();
        return;
    }
    if (!FNoiseLayer) FNoiseLayer = std::make_unique<TBitmap>();
    // The layer takes the source's size because AdjustPixels throws when noise and base differ in
    // size.
    FillNoiseLayer(*FNoiseLayer, source->Width(), source->Height(), value, mono);
}

// The stored settings stay, and they tell the next pass what to rebuild.
void TColorizerEffects::FreeLayers() {
    FNoiseLayer.reset();
    FFilterCache.reset();
}

void TColorizerEffects::ApplyAdjustments() {
    const TGraphic* original = FOriginal.Graphic();
    TGraphic* processed = FProcessed.Graphic();
    if (!original || !processed || !original->IsBitmap() || !processed->IsBitmap()) return;
    const TBitmap* source = SourceBitmap();
    auto* dest = dynamic_cast<TBitmap*>(processed);
    if (!source || !dest) return;
    // An empty bitmap (a paste with no picture on the clipboard) has no pixels to adjust.
    if (source->Empty()) return;

    // A layer or cache left from a picture of another size would be read out of bounds:
    // it counts as missing and is made anew.
    if (FNoiseLayer && !SameSize(*FNoiseLayer, *source)) FNoiseLayer.reset();
    if (FFilterCache && !SameSize(*FFilterCache, *source)) FFilterCache.reset();

    // A positive noise value without a layer occurs when the value was set before a source
    // existed, or after the layer was dropped. Storing the same value again draws the layer and
    // leaves the setting as it was.
    if (FPicColorNoise > 0 && !FNoiseLayer) StoreNoise(false, FPicColorNoise);
    if (FPicMonoNoise > 0 && !FNoiseLayer) StoreNoise(true, FPicMonoNoise);

    const TBitmap* base = source;
    for (TFilter filter :
         {TFilter::Emboss, TFilter::Mosaic, TFilter::SplitBlur, TFilter::GaussianBlur,
          TFilter::AntiAlias, TFilter::Trace, TFilter::Tile}) {
        if (!FilterActive(filter)) continue;
        // Goes through StoreFilter rather than straight to BuildFilterCache so that limits tied to
        // the picture size are worked out for the current source: a mosaic of 500 becomes 320 on a
        // 320 × 200 picture. The value is read before StoreFilter clears the fields.
        if (!FFilterCache) StoreFilter(filter, FilterValue(filter));
        // If the cache could not be built, or the filter ended up at 0, the source stays the base.
        if (FFilterCache) base = FFilterCache.get();
        break;
    }

    // Declared outside the if because base may point to it until AdjustPixels returns. Converting
    // a copy leaves the original picture in its own format.
    TBitmap converted;
    if (base->PixelFormat() != TPixelFormat::pf24bit) {
        converted = *base;
        converted.SetPixelFormat(TPixelFormat::pf24bit);
        base = &converted;
    }
    // Format and size are both matched here, since AdjustPixels refuses a destination that differs
    // in either.
    if (dest->PixelFormat() != TPixelFormat::pf24bit) dest->SetPixelFormat(TPixelFormat::pf24bit);
    if (!SameSize(*dest, *base)) dest->SetSize(base->Width(), base->Height());

    AdjustPixels(*base, FNoiseLayer.get(), *dest, ColourValues());
    // Calling an empty std::function would throw, so an unset handler is skipped.
    if (OnRepaint) OnRepaint();
}
