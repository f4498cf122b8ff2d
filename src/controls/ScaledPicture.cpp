// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/ScaledPicture.h"

#include <QPainter>

#include "controls/BoxReduce.h"
#include "graphics/Bitmap.h"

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

const QImage& TScaledPicture::Render(const TGraphic& graphic, const QRect& paintRect,
                                     const QRect& clip, QPoint& at) {
    const QRect visible = paintRect.intersected(clip);
    at = visible.topLeft();
    if (FValid && FPaintRect == paintRect && FClip == clip) return FImage;

    FImage = QImage();
    FValid = false;
    FPaintRect = paintRect;
    FClip = clip;
    if (visible.isEmpty()) {
        FValid = true;
        return FImage;
    }

    // A bitmap shown whole and smaller than it is gets an averaging reduction, which keeps
    // fine detail from turning into noise; everything else goes through the graphic's own
    // stretched drawing, clipped to what is visible.
    const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic);
    if (bitmap && visible == paintRect && paintRect.width() <= bitmap->Width() &&
        paintRect.height() <= bitmap->Height() && !bitmap->Image().isNull()) {
        FImage = ShrinkSmoothly(bitmap->Image(), paintRect.size());
        FValid = true;
        return FImage;
    }

    FImage = QImage(visible.size(), QImage::Format_ARGB32_Premultiplied);
    FImage.fill(Qt::transparent);
    QPainter painter(&FImage);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-visible.topLeft());
    // A graphic that fails to draw leaves the copy invalid, so the next paint tries again.
    graphic.StretchDraw(painter, paintRect);
    FValid = true;
    return FImage;
}
