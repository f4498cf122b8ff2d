// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/FittedPictureView.h"

#include <exception>

#include <QMouseEvent>
#include <QPainter>

TFittedPictureView::TFittedPictureView(QWidget* parent) : QWidget(parent) {
    FPicture.OnChange = [this](TPicture&) { PictureChanged(); };
    FPicture.OnProgress = [this](TProgressStage stage, int percent, bool redrawNow,
                                 const QRect& rect, const QString& message) {
        ReportProgress(stage, percent, redrawNow, rect, message);
    };
    setMouseTracking(true); // moves without a button held are reported too
    resize(105, 105);
}

TFittedPictureView::~TFittedPictureView() {
    FPicture.OnChange = nullptr;
    FPicture.OnProgress = nullptr;
}

void TFittedPictureView::SetCenter(bool value) {
    if (value == FCenter) return;
    FCenter = value;
    PictureChanged();
}

void TFittedPictureView::SetStretch(bool value) {
    if (value == FStretch) return;
    FStretch = value;
    PictureChanged();
}

void TFittedPictureView::SetProportional(bool value) {
    if (value == FProportional) return;
    FProportional = value;
    PictureChanged();
}

void TFittedPictureView::SetTransparent(bool value) {
    if (value == FTransparent) return;
    FTransparent = value;
    PictureChanged();
}

void TFittedPictureView::SetZoomX(int value) {
    if (value == FZoomX) return;
    FZoomX = value;
    if (FZoomEven) FZoomY = value;
    PictureChanged();
}

void TFittedPictureView::SetZoomY(int value) {
    if (value == FZoomY) return;
    FZoomY = value;
    if (FZoomEven) FZoomX = value;
    PictureChanged();
}

void TFittedPictureView::SetZoomEven(bool value) {
    if (value == FZoomEven) return;
    FZoomEven = value;
    if (value) FZoomY = FZoomX;
    PictureChanged();
}

void TFittedPictureView::SetAutoSize(bool value) {
    if (value == FAutoSize) return;
    FAutoSize = value;
    if (value) {
        AdjustSize();
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

bool TFittedPictureView::CanAutoSize(int& newWidth, int& newHeight) const {
    newWidth = FPicture.Width();
    newHeight = FPicture.Height();
    return true;
}

void TFittedPictureView::AdjustSize() {
    int w = width();
    int h = height();
    // Fixed, so that nothing else resizes the control while it sizes itself.
    if (CanAutoSize(w, h)) setFixedSize(w, h);
}

QSize TFittedPictureView::sizeHint() const {
    if (!FAutoSize) return QWidget::sizeHint();
    int w = width();
    int h = height();
    CanAutoSize(w, h);
    return QSize(w, h);
}

TRect TFittedPictureView::PaintRect() const {
    const TFitOptions options{FCenter, FStretch, FProportional, FZoomX, FZoomY};
    return FitPaintRect(options, FPicture.Width(), FPicture.Height(), width(), height());
}

void TFittedPictureView::PictureChanged() {
    FScaled.Invalidate();
    if (FAutoSize && FPicture.Width() > 0 && FPicture.Height() > 0)
        setFixedSize(FPicture.Width(), FPicture.Height()); // the position stays

    if (TGraphic* graphic = FPicture.Graphic()) {
        // Metafiles and icons know their own transparency. Writing only a different value
        // keeps a graphic that reports the write as a change from calling back for ever.
        if (!graphic->IsMetafile() && !graphic->IsIcon() && graphic->Transparent() != FTransparent)
            graphic->SetTransparent(FTransparent);
        // Only a stretched, non-proportional, non-transparent picture covers every pixel.
        SetOpaque(!graphic->Transparent() && FStretch && !FProportional);
        // RealizePaletteChange has nothing to hand over here, so there is never a palette
        // update to run at once.
    } else {
        SetOpaque(false);
    }

    if (!FDrawing) update();
}

TBoxReduction* TFittedPictureView::PrepareFedCopy() {
    const TGraphic* graphic = FPicture.Graphic();
    if (!graphic || graphic->Empty()) return nullptr;
    return FScaled.PrepareFed(*graphic, ToQRect(PaintRect()), rect(), devicePixelRatioF());
}

bool TFittedPictureView::RealizePaletteChange() {
    return false;
}

void TFittedPictureView::ReportProgress(TProgressStage stage, int percentDone, bool redrawNow,
                                        const QRect& rect, const QString& message) {
    if (FIncrementalDisplay && redrawNow) {
        // The pixels changed without a change notification: rescale them.
        FScaled.Invalidate();
        repaint();
    }
    emit OnProgress(&FPicture, stage, percentDone, redrawNow, rect, message);
}

void TFittedPictureView::paintEvent(QPaintEvent*) {
    const bool wasDrawing = FDrawing;
    FDrawing = true;
    struct TRestore {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FDrawing, wasDrawing};

    const TGraphic* graphic = FPicture.Graphic();
    if (!graphic || graphic->Empty()) return;
    try {
        QPoint at;
        const QImage& scaled =
            FScaled.Render(*graphic, ToQRect(PaintRect()), rect(), at, devicePixelRatioF());
        if (scaled.isNull()) return;
        QPainter painter(this);
        painter.drawImage(at, scaled);
    } catch (const std::exception&) {
        // A graphic that cannot draw itself shows nothing; exceptions must not cross the
        // event loop.
    }
}

void TFittedPictureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) FClicked = true;
    const QPoint p = event->position().toPoint();
    emit OnMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TFittedPictureView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is no click of its own.
    if (event->button() == Qt::LeftButton) emit OnDblClick();
    const QPoint p = event->position().toPoint();
    emit OnMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TFittedPictureView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit OnMouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void TFittedPictureView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && FClicked) {
        FClicked = false;
        if (rect().contains(p)) emit OnClick();
    }
    emit OnMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TFittedPictureView::leaveEvent(QEvent*) {
    emit OnMouseExit();
}
