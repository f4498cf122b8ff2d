// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "controls/FittedPictureView.h"
#include "controls/adjust/ColorizerEffects.h"

// The adjustable picture control: holds a source picture and its adjusted copy, keeps the
// copy current whenever an effect changes, and paints the copy fitted into its bounds (the
// source is never painted).
//
// Every source becomes a 24-bit bitmap as it arrives: bitmaps of other pixel formats are
// converted in place, any other graphic (JPEG, metafile, ...) is drawn onto a white
// 24-bit bitmap of its size, which then replaces it. A new source frees the noise layer
// and the filter cache, so the pass draws new noise and rebuilds the filter for it.
//
// Painting properties start off here (Center and Proportional false); 105 x 105 pixels.
class TImageColorizer : public TFittedPictureView {
    Q_OBJECT
public:
    explicit TImageColorizer(QWidget* parent = nullptr);
    ~TImageColorizer() override;

    // The source. Windows load into it, clear its graphic or paste into its bitmap; every
    // change runs PictureOriginalChanged.
    TPicture& PictureOriginal() { return FPictureOriginal; }
    const TPicture& PictureOriginal() const { return FPictureOriginal; }
    // Stores a copy of value (nullptr clears).
    void SetPictureOriginal(const TPicture* value) { FPictureOriginal.Assign(value); }
    // The adjusted picture: empty, or a 24-bit bitmap of the source's size.
    const TPicture& PictureProcessed() const { return DisplayedPicture(); }

    // The reactions to a change of the source and of the adjusted picture.
    void PictureOriginalChanged();
    void PictureProcessedChanged() { PictureChanged(); }
    // Recomputes the adjusted picture from the source with the current effects.
    void ApplyAdjustments() { FEffects.ApplyAdjustments(); }

    // The nineteen effects; each setter limits its value and recomputes at once.
    int PicBrightness() const { return FEffects.PicBrightness(); }
    void SetPicBrightness(int value) { FEffects.SetPicBrightness(value); }
    int PicContrast() const { return FEffects.PicContrast(); }
    void SetPicContrast(int value) { FEffects.SetPicContrast(value); }
    bool PicGrayScale() const { return FEffects.PicGrayScale(); }
    void SetPicGrayScale(bool value) { FEffects.SetPicGrayScale(value); }
    int PicLightness() const { return FEffects.PicLightness(); }
    void SetPicLightness(int value) { FEffects.SetPicLightness(value); }
    int PicDarkness() const { return FEffects.PicDarkness(); }
    void SetPicDarkness(int value) { FEffects.SetPicDarkness(value); }
    int PicSaturation() const { return FEffects.PicSaturation(); }
    void SetPicSaturation(int value) { FEffects.SetPicSaturation(value); }
    int PicSplitlight() const { return FEffects.PicSplitlight(); }
    void SetPicSplitlight(int value) { FEffects.SetPicSplitlight(value); }
    bool PicInvert() const { return FEffects.PicInvert(); }
    void SetPicInvert(bool value) { FEffects.SetPicInvert(value); }
    int PicColorNoise() const { return FEffects.PicColorNoise(); }
    void SetPicColorNoise(int value) { FEffects.SetPicColorNoise(value); }
    int PicMonoNoise() const { return FEffects.PicMonoNoise(); }
    void SetPicMonoNoise(int value) { FEffects.SetPicMonoNoise(value); }
    int PicPosterize() const { return FEffects.PicPosterize(); }
    void SetPicPosterize(int value) { FEffects.SetPicPosterize(value); }
    int PicSolorize() const { return FEffects.PicSolorize(); }
    void SetPicSolorize(int value) { FEffects.SetPicSolorize(value); }
    bool PicEmboss() const { return FEffects.PicEmboss(); }
    void SetPicEmboss(bool value) { FEffects.SetPicEmboss(value); }
    int PicMosaic() const { return FEffects.PicMosaic(); }
    void SetPicMosaic(int value) { FEffects.SetPicMosaic(value); }
    int PicSplitBlur() const { return FEffects.PicSplitBlur(); }
    void SetPicSplitBlur(int value) { FEffects.SetPicSplitBlur(value); }
    int PicGaussianBlur() const { return FEffects.PicGaussianBlur(); }
    void SetPicGaussianBlur(int value) { FEffects.SetPicGaussianBlur(value); }
    int PicAntiAlias() const { return FEffects.PicAntiAlias(); }
    void SetPicAntiAlias(int value) { FEffects.SetPicAntiAlias(value); }
    int PicTrace() const { return FEffects.PicTrace(); }
    void SetPicTrace(int value) { FEffects.SetPicTrace(value); }
    int PicTile() const { return FEffects.PicTile(); }
    void SetPicTile(int value) { FEffects.SetPicTile(value); }

    // The noise layer and the filter cache the effects keep (nullptr when none).
    const TBitmap* NoiseLayer() const { return FEffects.NoiseLayer(); }
    const TBitmap* FilterCache() const { return FEffects.FilterCache(); }

signals:
    void OnMouseEnter();
    // Raised after every pass that rewrote the adjusted picture's pixels.
    void OnAdjusted();

protected:
    void enterEvent(QEnterEvent* event) override;

private:
    void ConvertToBitmap(TGraphic& graphic);

    TPicture FPictureOriginal;
    TColorizerEffects FEffects;
    // True while a source that is not a bitmap is being converted, so that the control's
    // own assignments to the source do not come back here.
    bool FConverting = false;
};
