// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <atomic>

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
class TImageColorizer : public TFittedPictureView, public TColorizerEffects {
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
    // The nineteen effects (PicBrightness, SetPicBrightness, ...; each setter limits its
    // value and recomputes at once), ApplyAdjustments, Values, and the noise layer and
    // filter cache are those of TColorizerEffects, which this control is.

signals:
    void OnMouseEnter();
    // Raised after every pass that rewrote the adjusted picture's pixels.
    void OnAdjusted();

protected:
    void enterEvent(QEnterEvent* event) override;

private:
    void ConvertToBitmap(TGraphic& graphic);

    // The pass's notifications are the control's own: it reduces the pane's copy from the
    // rows as they are written, repaints and raises OnAdjusted.
    using TColorizerEffects::OnPassStarts;
    using TColorizerEffects::OnRepaint;

    TPicture FPictureOriginal;
    // What the pass hands its rows to, while it runs, and whether reducing them failed.
    TAdjustedRows FPaneRows;
    std::atomic<bool> FPaneRowsFailed = false;
    // True while a source that is not a bitmap is being converted, so that the control's
    // own assignments to the source do not come back here.
    bool FConverting = false;
};
