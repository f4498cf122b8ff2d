// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/ScaledPicture.h"

#include <QPainter>

#include "graphics/Bitmap.h"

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
        FImage = bitmap->Image().scaled(paintRect.size(), Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation);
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
