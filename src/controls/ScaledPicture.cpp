// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/ScaledPicture.h"

#include <QPainter>

#include "controls/BoxReduce.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegImage.h"

namespace {

// The first step of an averaging reduction of image to size (not larger than the image).
// Qt's smooth scaler is fast on 32-bit pixels only; 24-bit photos are first averaged down
// by whole factors into 32 bits, which also spares a full-size converted copy.
QImage ReduceToAbout(const QImage& image, const QSize& size) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    case QImage::Format_BGR888:
        return BoxReduceBgr(image, image.width() / size.width(), image.height() / size.height());
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    }
}

// The copy painted from the first step's result: scaled smoothly to the device's pixels,
// and given the ratio that draws it at paintRect's size. One ratio serves both axes while
// they are reduced alike. A stretch that changes the proportions can leave one axis with
// fewer pixels than the device has: that axis is then brought up to the device's pixels,
// so the copy fills paintRect.
QImage FinishReduction(QImage source, const QSize& device, const QSize& full,
                       const QRect& paintRect, qreal ratio) {
    if (source.size() != device)
        source = source.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const qreal scale = qreal(device.width()) / paintRect.width();
    if (qAbs(paintRect.height() * scale - device.height()) < 1) {
        source.setDevicePixelRatio(scale);
    } else {
        source = source.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        source.setDevicePixelRatio(ratio);
    }
    return source;
}

// The pixels of a graphic that has its own (a bitmap, a JPEG picture), or a null image.
QImage PixelsOf(const TGraphic& graphic) {
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) return bitmap->Image();
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&graphic)) return jpeg->Bitmap().Image();
    return {};
}

} // namespace

const QImage& TScaledPicture::Render(const TGraphic& graphic, const QRect& paintRect,
                                     const QRect& clip, QPoint& at, qreal ratio) {
    const QRect visible = paintRect.intersected(clip);
    at = visible.topLeft();
    if (FValid && FPaintRect == paintRect && FClip == clip && FRatio == ratio) return FImage;

    FImage = QImage();
    FValid = false;
    FPaintRect = paintRect;
    FClip = clip;
    FRatio = ratio;
    if (visible.isEmpty()) {
        FValid = true;
        return FImage;
    }

    // A picture with pixels shown whole and smaller than it is gets an averaging reduction,
    // which keeps fine detail from turning into noise: to the device's pixels, or to its own
    // when it has fewer. Everything else goes through the graphic's own stretched drawing,
    // clipped to what is visible.
    QImage pixels;
    QSize device, full;
    if (Reduces(graphic, paintRect, clip, ratio, pixels, device, full)) {
        FImage = FinishReduction(ReduceToAbout(pixels, device), device, full, paintRect, ratio);
        FValid = true;
        return FImage;
    }

    FImage = QImage((QSizeF(visible.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    FImage.setDevicePixelRatio(ratio);
    FImage.fill(Qt::transparent);
    QPainter painter(&FImage);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-visible.topLeft());
    // A graphic that fails to draw leaves the copy invalid, so the next paint tries again.
    graphic.StretchDraw(painter, paintRect);
    FValid = true;
    return FImage;
}

bool TScaledPicture::Reduces(const TGraphic& graphic, const QRect& paintRect, const QRect& clip,
                             qreal ratio, QImage& pixels, QSize& device, QSize& full) {
    if (paintRect.isEmpty() || paintRect.intersected(clip) != paintRect ||
        paintRect.width() > graphic.Width() || paintRect.height() > graphic.Height())
        return false;
    pixels = PixelsOf(graphic);
    if (pixels.isNull()) return false;
    full = (QSizeF(paintRect.size()) * ratio).toSize();
    device = full.boundedTo(pixels.size());
    return !device.isEmpty();
}

TBoxReduction* TScaledPicture::PrepareFed(const TGraphic& graphic, const QRect& paintRect,
                                          const QRect& clip, qreal ratio) {
    FFed.Reduction.reset();
    QImage pixels;
    QSize device, full;
    if (!Reduces(graphic, paintRect, clip, ratio, pixels, device, full) ||
        pixels.format() != QImage::Format_BGR888)
        return nullptr;
    auto reduction = std::make_unique<TBoxReduction>(pixels.width(), pixels.height(),
                                                     pixels.width() / device.width(),
                                                     pixels.height() / device.height());
    if (reduction->Result().isNull()) return nullptr;
    FFed = {std::move(reduction), paintRect, clip, ratio, device, full};
    return FFed.Reduction.get();
}

void TScaledPicture::AdoptFed() {
    if (!FFed.Reduction) return;
    FImage = FinishReduction(FFed.Reduction->Result(), FFed.Device, FFed.Full, FFed.PaintRect,
                             FFed.Ratio);
    FPaintRect = FFed.PaintRect;
    FClip = FFed.Clip;
    FRatio = FFed.Ratio;
    FValid = true;
    FFed.Reduction.reset();
}
