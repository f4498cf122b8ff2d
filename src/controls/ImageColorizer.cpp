// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/ImageColorizer.h"

#include <exception>

#include <QPainter>

TImageColorizer::TImageColorizer(QWidget* parent)
    : TFittedPictureView(parent), TColorizerEffects(FPictureOriginal, DisplayedPicture()) {
    FPictureOriginal.OnChange = [this](TPicture&) { PictureOriginalChanged(); };
    // The pass hands its rows on as it writes them, and the pane's copy is reduced from them
    // while they are still in the caches: the repaint then only draws that copy.
    OnPassStarts = [this](TBitmap& dest) -> const TAdjustedRows* {
        TBoxReduction* reduction = PrepareFedCopy();
        if (!reduction) return nullptr;
        // Taking the rows here detaches them now, so they stay where the pass writes them.
        const std::uint8_t* bits = dest.ScanLine(0);
        const std::ptrdiff_t stride = dest.BytesPerLine();
        FPaneRows.Rows = reduction->FactorY();
        FPaneRowsFailed = false;
        // A reduction that fails (out of memory) must not fail the pass: the paint then
        // makes the copy itself.
        FPaneRows.Done = [this, reduction, bits, stride](int first, int end) {
            try {
                reduction->Reduce(bits, stride, first, end);
            } catch (const std::exception&) {
                FPaneRowsFailed = true;
            }
        };
        return &FPaneRows;
    };
    // The pass writes the adjusted pixels in place, without a change notification of the
    // picture: repaint from here.
    OnRepaint = [this] {
        PictureProcessedChanged();
        if (!FPaneRowsFailed) AdoptFedCopy();
        emit OnAdjusted();
    };
    resize(105, 105);
    SetZoomX(100);
    SetZoomY(100);
    SetZoomEven(true);
}

TImageColorizer::~TImageColorizer() {
    FPictureOriginal.OnChange = nullptr;
    OnRepaint = nullptr;
    OnPassStarts = nullptr;
}

void TImageColorizer::PictureOriginalChanged() {
    if (FConverting) return;
    TGraphic* graphic = FPictureOriginal.Graphic();
    if (!graphic) {
        // The layers stay until the next source arrives; nothing is left to adjust.
        DisplayedPicture().Clear();
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
        // The conversion in place reports itself as a change of the source: that change
        // is this one.
        FConverting = true;
        struct TDone {
            bool& Flag;
            ~TDone() { Flag = false; }
        } done{FConverting};
        bitmap->SetPixelFormat(TPixelFormat::pf24bit);
        FConverting = false;
        DisplayedPicture().SetGraphic(bitmap);
    } else {
        ConvertToBitmap(*graphic);
    }
    FreeLayers();
    ApplyAdjustments();
}

void TImageColorizer::ConvertToBitmap(TGraphic& graphic) {
    FConverting = true;
    // Drawing the graphic must raise nothing; the graphic is replaced below, and on a
    // failure it gets its notification back.
    std::function<void()> notification = std::move(graphic.OnChange);
    graphic.OnChange = nullptr;
    TGraphic* drawn = &graphic;
    struct TDone {
        bool& Flag;
        TPicture& Original;
        TGraphic* Drawn;
        std::function<void()>& Notification;
        ~TDone() {
            Flag = false;
            if (Original.Graphic() == Drawn) Drawn->OnChange = std::move(Notification);
        }
    } done{FConverting, FPictureOriginal, drawn, notification};

    TBitmap converted(graphic.Width(), graphic.Height(), TPixelFormat::pf24bit); // white
    if (!converted.Image().isNull()) {
        QPainter painter(&converted.Image());
        graphic.Draw(painter, 0, 0);
    }
    FPictureOriginal.Clear();
    DisplayedPicture().SetGraphic(&converted);
    FPictureOriginal.SetGraphic(DisplayedPicture().Graphic());
}

void TImageColorizer::enterEvent(QEnterEvent* event) {
    TFittedPictureView::enterEvent(event);
    emit OnMouseEnter();
}
