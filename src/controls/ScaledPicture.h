// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>

#include <QImage>
#include <QRect>

#include "controls/BoxReduce.h"

class TGraphic;

// The visible part of a graphic drawn stretched into a rectangle, kept between paints.
// Scaling a large photo down at every paint is slow; the copy is remade only when the
// picture, the rectangle, the visible area or the device pixel ratio changes (callers
// invalidate on picture changes). It has the device pixels of the visible area (never
// more than the picture has when it is reduced), its device pixel ratio set, so that it
// is drawn at the visible area's size.
class TScaledPicture {
public:
    // The part of graphic stretched into paintRect that lies within clip, for a device of
    // ratio device pixels per pixel; at receives where it goes. Returns a null image when
    // nothing of it is visible. Every picture with pixels of its own (bitmaps, JPEG
    // pictures) is reduced by averaging; other graphics draw themselves.
    const QImage& Render(const TGraphic& graphic, const QRect& paintRect, const QRect& clip,
                         QPoint& at, qreal ratio = 1.0);
    void Invalidate() {
        FValid = false;
        FImage = QImage();
    }
    bool Valid() const { return FValid; }

    // For a rewrite of every pixel of graphic about to start: the reduction that Render with
    // these arguments would make of a 24-bit picture, to be fed the new rows as they are
    // written (null when Render would not reduce it). After the rewrite, with the picture
    // invalidated, AdoptFed keeps the fed result as the copy for these arguments, as Render
    // would have made it; a rewrite that fails never gets to AdoptFed, and the next
    // PrepareFed drops what it had fed.
    TBoxReduction* PrepareFed(const TGraphic& graphic, const QRect& paintRect, const QRect& clip,
                              qreal ratio);
    void AdoptFed();

private:
    // Whether Render reduces graphic's pixels (then given, with the device's and the full
    // size in device pixels).
    static bool Reduces(const TGraphic& graphic, const QRect& paintRect, const QRect& clip,
                        qreal ratio, QImage& pixels, QSize& device, QSize& full);

    QImage FImage;
    QRect FPaintRect;
    QRect FClip;
    qreal FRatio = 1.0;
    bool FValid = false;
    // The reduction being fed, and what Render would make of it.
    struct TFed {
        std::unique_ptr<TBoxReduction> Reduction;
        QRect PaintRect;
        QRect Clip;
        qreal Ratio = 1.0;
        QSize Device;
        QSize Full;
    } FFed;
};
