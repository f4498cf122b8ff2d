// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/ScaledPicture.h"

#include <QPainter>

#include "controls/BoxReduce.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegImage.h"

namespace {

// An averaging reduction of image to size (not larger than the image). Qt's smooth scaler
// is fast on 32-bit pixels only; 24-bit photos are first averaged down by whole factors
// into 32 bits, which also spares a full-size converted copy.
QImage ShrinkSmoothly(const QImage& image, const QSize& size) {
    QImage source;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        source = image;
        break;
    case QImage::Format_BGR888:
        source = BoxReduceBgr(image, image.width() / size.width(), image.height() / size.height());
        break;
    default:
        source = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
        break;
    }
    if (source.size() == size) return source;
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

namespace {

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
    if (visible == paintRect && paintRect.width() <= graphic.Width() &&
        paintRect.height() <= graphic.Height()) {
        const QImage pixels = PixelsOf(graphic);
        if (!pixels.isNull()) {
            const QSize full = (QSizeF(paintRect.size()) * ratio).toSize();
            const QSize device = full.boundedTo(pixels.size());
            FImage = ShrinkSmoothly(pixels, device);
            // One ratio serves both axes while they are reduced alike. A stretch that changes
            // the proportions can leave one axis with fewer pixels than the device has: that
            // axis is then brought up to the device's pixels, so the copy fills paintRect.
            const qreal scale = qreal(device.width()) / paintRect.width();
            if (qAbs(paintRect.height() * scale - device.height()) < 1) {
                FImage.setDevicePixelRatio(scale);
            } else {
                FImage = FImage.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                FImage.setDevicePixelRatio(ratio);
            }
            FValid = true;
            return FImage;
        }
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
