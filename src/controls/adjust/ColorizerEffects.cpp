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

// Keeps the picture settings and recomputes the processed picture from the untouched original
// after each change, so effects never pile up on earlier results. Each setter limits and stores
// its value, then calls ApplyAdjustments. Noise and the filters go through StoreNoise and
// StoreFilter, which also build the noise layer and the filtered copy that later passes reuse.
// ApplyAdjustments renews whichever of these is missing or of the wrong size, takes the filtered
// copy or the original as its base, and hands it to AdjustPixels with the colour values.
int Limit(int value, int low, int high) {
    return std::clamp(value, low, high);
}

bool SameSize(const TBitmap& a, const TBitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height();
}

} // namespace

void TColorizerEffects::SetPicBrightness(int value) {
    FValues.Colour.Brightness = Limit(value, -255, 255);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicContrast(int value) {
    // At −255 the contrast term cancels the distance from 127: 200 gets −73 and 50 gets +77, so
    // both become 127. Going lower would turn the tones around. There is no upper limit here.
    FValues.Colour.Contrast = std::max(value, -255);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicGrayScale(bool value) {
    FValues.Colour.GrayScale = value;
    ApplyAdjustments();
}

void TColorizerEffects::SetPicLightness(int value) {
    // 255 already lifts a channel to white, as the term is then 255 − c. Negative values pass
    // through unchanged.
    FValues.Colour.Lightness = std::min(value, 255);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicDarkness(int value) {
    FValues.Colour.Darkness = std::min(value, 255);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicSaturation(int value) {
    // At −255 the factor S + 255 is 0 and each channel becomes its pixel's mean; anything lower
    // would flip the colours around that mean.
    FValues.Colour.Saturation = std::max(value, -255);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicSplitlight(int value) {
    FValues.Colour.Splitlight = Limit(value, 0, 10);
    ApplyAdjustments();
}

void TColorizerEffects::SetPicInvert(bool value) {
    FValues.Colour.Invert = value;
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
    FValues.Colour.Posterize = std::max(value, 0);
    // Stage 1 does either posterize or solarize, so setting one clears the other, even when the
    // new value is 0.
    FValues.Colour.Solorize = 0;
    ApplyAdjustments();
}

void TColorizerEffects::SetPicSolorize(int value) {
    FValues.Colour.Solorize = Limit(value, 0, 255);
    FValues.Colour.Posterize = 0;
    ApplyAdjustments();
}

void TColorizerEffects::SetPicEmboss(bool value) {
    // The flag travels as 1 or 0 so that emboss shares the integer route of the other filters.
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

const TBitmap* TColorizerEffects::SourceBitmap() const {
    // Null when there is no picture or it is not a bitmap; callers must test for it.
    return dynamic_cast<const TBitmap*>(FOriginal.Graphic());
}

bool TColorizerEffects::FilterActive(TFilter filter) const {
    return FilterValue(filter) > 0;
}

int TColorizerEffects::FilterValue(TFilter filter) const {
    switch (filter) {
    case TFilter::Emboss:
        return FValues.Emboss ? 1 : 0;
    case TFilter::Mosaic:
        return FValues.Mosaic;
    case TFilter::SplitBlur:
        return FValues.SplitBlur;
    case TFilter::GaussianBlur:
        return FValues.GaussianBlur;
    case TFilter::AntiAlias:
        return FValues.AntiAlias;
    case TFilter::Trace:
        return FValues.Trace;
    case TFilter::Tile:
        return FValues.Tile;
    }
    return 0;
}

// One filter is active at a time, because there is a single cache. All filter values are cleared
// first, so storing 0 for one filter also switches off another: SetPicMosaic(0) ends a running
// blur.
void TColorizerEffects::StoreFilter(TFilter filter, int value) {
    FValues.Emboss = false;
    FValues.Mosaic = FValues.SplitBlur = FValues.GaussianBlur = FValues.AntiAlias = FValues.Trace =
        FValues.Tile = 0;
    const TGraphic* source = FOriginal.Graphic();
    TTileLayout tiles;
    switch (filter) {
    case TFilter::Emboss:
        FValues.Emboss = value != 0;
        break;
    case TFilter::Mosaic:
        FValues.Mosaic = std::max(value, 0);
        if (FValues.Mosaic > 0 && source)
            FValues.Mosaic = std::min(FValues.Mosaic, std::max(source->Width(), source->Height()));
        break;
    case TFilter::SplitBlur:
        FValues.SplitBlur = Limit(value, 0, 255);
        break;
    case TFilter::GaussianBlur:
        FValues.GaussianBlur = Limit(value, 0, 50);
        break;
    case TFilter::AntiAlias:
        FValues.AntiAlias = Limit(value, 0, 50);
        break;
    case TFilter::Trace:
        FValues.Trace = Limit(value, 0, 10);
        break;
    case TFilter::Tile:
        FValues.Tile = std::max(value, 0);
        if (FValues.Tile > 0 && source) {
            tiles = TileLayout(source->Width(), source->Height(), FValues.Tile);
            // The layout's count replaces the requested one, and a later rebuild starts from this
            // stored count.
            FValues.Tile = tiles.Count;
        }
        break;
    }
    BuildFilterCache(filter, tiles);
}

void TColorizerEffects::BuildFilterCache(TFilter filter, const TTileLayout& tiles) {
    const TBitmap* source = SourceBitmap();
    // An absent cache tells ApplyAdjustments to use the original as the base.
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
        MosaicBitmap(cache, FValues.Mosaic);
        break;
    case TFilter::SplitBlur:
        SplitBlurBitmap(cache, FValues.SplitBlur);
        break;
    // n + 1 passes, not n.
    case TFilter::GaussianBlur:
        // A stored value of 0 never gets here, so the fewest passes are two, for a value of 1.
        GaussianBlurBitmap(cache, FValues.GaussianBlur + 1);
        break;
    case TFilter::AntiAlias:
        AntiAliasBitmap(cache, FValues.AntiAlias);
        break;
    case TFilter::Trace:
        TraceBitmap(cache, FValues.Trace);
        break;
    // The tile size comes from the count the setter was given: when the layout changed the
    // stored count, the tiles stay 10 × 10.
    case TFilter::Tile:
        // The other filters work on the copy in the cache alone; this one is also given the
        // original.
        TileBitmap(cache, *source, tiles.TileWidth, tiles.TileHeight);
        break;
    }
}

void TColorizerEffects::StoreNoise(bool mono, int value) {
    value = std::max(value, 0);
    // Both kinds of noise share one layer, so storing either clears the other, and a value of 0
    // removes whichever was there.
    FValues.ColorNoise = mono ? 0 : value;
    FValues.MonoNoise = mono ? value : 0;
    const TGraphic* source = FOriginal.Graphic();
    if (value <= 0 || !source) {
        FNoiseLayer.reset();
        return;
    }
    if (!FNoiseLayer) FNoiseLayer = std::make_unique<TBitmap>();
    // The layer is filled here and not by the other setters, so the grain stays put while, say,
    // brightness changes.
    FillNoiseLayer(*FNoiseLayer, source->Width(), source->Height(), value, mono);
}

// The settings stay, so the next ApplyAdjustments rebuilds what they call for. That pass compares
// sizes only, so a new picture of equal size needs this call first.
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

    if (FValues.ColorNoise > 0 && !FNoiseLayer) StoreNoise(false, FValues.ColorNoise);
    // The second test of the layer matters: if the line above has just made one, it is kept.
    if (FValues.MonoNoise > 0 && !FNoiseLayer) StoreNoise(true, FValues.MonoNoise);

    const TBitmap* base = source;
    for (TFilter filter :
         {TFilter::Emboss, TFilter::Mosaic, TFilter::SplitBlur, TFilter::GaussianBlur,
          TFilter::AntiAlias, TFilter::Trace, TFilter::Tile}) {
        if (!FilterActive(filter)) continue;
        // Storing the value again fits it to the present picture and builds the cache. It also
        // clears the other filters' values, which does no harm to the loop since it ends at the
        // first active filter.
        if (!FFilterCache) StoreFilter(filter, FilterValue(filter));
        if (FFilterCache) base = FFilterCache.get();
        break;
    }

    // Declared outside the block because base may point to it until AdjustPixels returns.
    TBitmap converted;
    if (base->PixelFormat() != TPixelFormat::pf24bit) {
        converted = *base;
        converted.SetPixelFormat(TPixelFormat::pf24bit);
        base = &converted;
    }
    if (dest->PixelFormat() != TPixelFormat::pf24bit) dest->SetPixelFormat(TPixelFormat::pf24bit);
    // AdjustPixels throws unless format and size agree, so the destination is brought into line
    // with the base first.
    if (!SameSize(*dest, *base)) dest->SetSize(base->Width(), base->Height());

    // Called once the destination has its final format and size, so the receiver sees the bitmap
    // as the pass will fill it. A null result means that no rows are handed on.
    const TAdjustedRows* reader = OnPassStarts ? OnPassStarts(*dest) : nullptr;
    AdjustPixels(*base, FNoiseLayer.get(), *dest, FValues.Colour, TAdjustPath::Best, reader);
    if (OnRepaint) OnRepaint();
}
