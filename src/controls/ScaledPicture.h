// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QImage>
#include <QRect>

class TGraphic;

// The visible part of a graphic drawn stretched into a rectangle, kept between paints.
// Scaling a large photo down at every paint is slow; the copy is remade only when the
// picture, the rectangle or the visible area changes (callers invalidate on picture
// changes). It is never larger than the visible area.
class TScaledPicture {
public:
    // The part of graphic stretched into paintRect that lies within clip; at receives where
    // it goes. Returns a null image when nothing of it is visible.
    const QImage& Render(const TGraphic& graphic, const QRect& paintRect, const QRect& clip,
                         QPoint& at);
    void Invalidate() {
        FValid = false;
        FImage = QImage();
    }
    bool Valid() const { return FValid; }

private:
    QImage FImage;
    QRect FPaintRect;
    QRect FClip;
    bool FValid = false;
};
