// SPDX-License-Identifier: GPL-2.0-or-later
// Bitmaps, blits with their raster operations, and gradient fills of the metafile player.
#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>

#include "graphics/metafile/Limits.h"
#include "graphics/metafile/Player.h"

namespace metafile {
namespace {

// Ternary raster operation codes (the high word of a ROP3).
constexpr std::uint8_t kRopBlackness = 0x00, kRopNotSrcErase = 0x11, kRopNotSrcCopy = 0x33,
                       kRopSrcErase = 0x44, kRopDstInvert = 0x55, kRopPatInvert = 0x5A,
                       kRopSrcInvert = 0x66, kRopSrcAnd = 0x88, kRopNop = 0xAA,
                       kRopMergePaint = 0xBB, kRopSrcPaint = 0xEE, kRopWhiteness = 0xFF;

// The code is a truth table whose bit number is pattern * 4 + source * 2 + destination. Shifting
// by two lines up the bits with source 1 against those with source 0, and equal halves mean the
// source has no influence. For 0x5A both sides give 0x12, so false; for 0xCC they give 0x33 and 0,
// so true.
bool UsesSource(std::uint8_t rop) {
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}

QPainter::CompositionMode SourceMode(std::uint8_t rop) {
    switch (rop) {
    case kRopSrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case kRopSrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case kRopSrcInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case kRopSrcErase:
        return QPainter::RasterOp_SourceAndNotDestination;
    case kRopNotSrcCopy:
        return QPainter::RasterOp_NotSource;
    case kRopNotSrcErase:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case kRopMergePaint:
        return QPainter::RasterOp_NotSourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver; // copy, and the rarer mixes as a copy
    }
}

// The affine map that takes the source rectangle onto the parallelogram dst.
QTransform SourceToDestination(const QRectF& s, const QPointF dst[3]) {
    // Both extents divide here, so callers must turn away an empty source first. A source at (10,
    // 0) of 20 by 10 onto corners (100, 50), (140, 50), (100, 70) gives scales of 2 and an offset
    // of (80, 50), so x = 10 lands on 100 and x = 30 on 140.
    double m11 = (dst[1].x() - dst[0].x()) / s.width(), m12 = (dst[1].y() - dst[0].y()) / s.width();
    double m21 = (dst[2].x() - dst[0].x()) / s.height(),
           m22 = (dst[2].y() - dst[0].y()) / s.height();
    return QTransform(m11, m12, m21, m22, dst[0].x() - s.x() * m11 - s.y() * m21,
                      dst[0].y() - s.x() * m12 - s.y() * m22);
}

} // namespace

void TPlayer::DrawBitmap(const QImage& image, QRectF source, const QPointF dst[3],
                         std::uint32_t rop, double opacity) {
    // Bitmaps add nothing to a path, so they are dropped while one is being recorded.
    if (FStopped || FState.InPath) return;
    std::uint8_t r = std::uint8_t(rop >> 16);
    if (!UsesSource(r)) {
        // A blit without a source paints the destination with the brush.
        QPainterPath area;
        area.moveTo(dst[0]);
        area.lineTo(dst[1]);
        // Only three corners are given; the fourth completes the parallelogram, which keeps
        // sheared and mirrored destinations right.
        area.lineTo(dst[1] + dst[2] - dst[0]);
        area.lineTo(dst[2]);
        area.closeSubpath();
        PatBltDevice(LogicalToDevice().map(area), rop);
        return;
    }
    // Tested only after the branch above, because an operation that ignores the source must paint
    // even without an image.
    if (image.isNull()) return;
    if (source.width() == 0 || source.height() == 0) return;
    // Qt applies the left factor first: bitmap pixels to logical, then device, then output.
    QTransform t = SourceToDestination(source, dst) * LogicalToDevice() * FDeviceToOutput;
    DrawBitmapOutput(image, source, t, rop, opacity);
}

void TPlayer::Blit(const QImage& image, QRectF src, QPointF dest, QSizeF destSize,
                   std::uint32_t rop, double opacity) {
    // Negative extents mirror: fold them into the destination.
    if (src.width() < 0) {
        src = QRectF(src.x() + src.width(), src.y(), -src.width(), src.height());
        // The destination has to move by the old width before the sign flips. A source at x = 10
        // of width -4, sent to x = 100 of width 8, becomes 6 to 10 running from 108 back to 100.
        // If the destination width is negative too, the two mirrorings cancel.
        dest.rx() += destSize.width();
        destSize.setWidth(-destSize.width());
    }
    if (src.height() < 0) {
        src = QRectF(src.x(), src.y() + src.height(), src.width(), -src.height());
        dest.ry() += destSize.height();
        destSize.setHeight(-destSize.height());
    }
    const QPointF dst[3] = {dest, dest + QPointF(destSize.width(), 0),
                            dest + QPointF(0, destSize.height())};
    DrawBitmap(image, src, dst, rop, opacity);
}

void TPlayer::DrawBitmapDevice(const QImage& image, QRectF source, const QRectF& d,
                               std::uint32_t rop) {
    if (FStopped || FState.InPath || image.isNull() || source.width() == 0 || source.height() == 0)
        return;
    const QPointF dst[3] = {d.topLeft(), d.topRight(), d.bottomLeft()};
    // The destination is already in device units, so the world and page transforms are left out.
    DrawBitmapOutput(image, source, SourceToDestination(source, dst) * FDeviceToOutput, rop, 1.0);
}

void TPlayer::DrawBitmapOutput(const QImage& image, QRectF source, const QTransform& t,
                               std::uint32_t rop, double opacity) {
    // Parts of the source outside the image are cut off, but the transform still belongs to the
    // whole source, so what remains lands where it would have anyway.
    QRectF visible = source.normalized().intersected(QRectF(image.rect()));
    if (visible.isEmpty()) return;
    QRectF out = t.mapRect(visible);
    // PrepareDraw also returns false when there is no painter, so the painter may be used only
    // below this line.
    if (!SpendPoints(4) || !PrepareDraw(out)) return;
    std::uint8_t r = std::uint8_t(rop >> 16);
    if (r == kRopNop) return;
    QPainter::CompositionMode mode = SourceMode(r);
    FPainter->setCompositionMode(mode);
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    // Scaled down pictures are smoothed; scaled up ones keep their pixels unless the
    // metafile asks for halftoning.
    bool shrinking =
        out.width() < visible.width() * FPixel || out.height() < visible.height() * FPixel;
    // Bitwise modes get no smoothing, since blended pixels would feed invented bit patterns into
    // them. Shrinking is judged in pixels of the picture shown: with FPixel at 2, 100 bitmap
    // pixels across 150 output units count as shrunk, because 150 is less than 200.
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform,
                            mode == QPainter::CompositionMode_SourceOver &&
                                (FState.StretchMode == 4 || shrinking));
    FPainter->setTransform(t);
    FPainter->setOpacity(std::clamp(opacity, 0.0, 1.0));
    // Target and source are the same rectangle in bitmap pixels; the painter's transform does all
    // the placing, scaling and mirroring.
    FPainter->drawImage(visible, image, visible);
    // The other drawing methods don't set the opacity, so a value left here would fade whatever
    // follows.
    FPainter->setOpacity(1.0);
}

void TPlayer::PatBlt(const QRectF& rect, std::uint32_t rop) {
    QPainterPath area;
    area.addRect(rect.normalized());
    // The rectangle is mapped as a path so that a rotating or shearing world transform keeps its
    // true outline.
    PatBltDevice(LogicalToDevice().map(area), rop);
}

void TPlayer::PatBltDevice(const QPainterPath& device, std::uint32_t rop) {
    if (FStopped || FState.InPath) return;
    std::uint8_t r = std::uint8_t(rop >> 16);
    if (r == kRopNop) return;
    // DrawDevicePath reads brush, pen and mix mode from the state, so they are swapped for the one
    // call and must be put back on every way out below.
    TMfBrush savedBrush = FState.Brush;
    TMfPen savedPen = FState.Pen;
    int savedRop = FState.Rop2;
    FState.Pen.Style = kPsNull;
    switch (r) {
    case kRopBlackness:
        FState.Brush = TMfBrush{TMfBrushKind::Solid, Qt::black, 0, {}};
        FState.Rop2 = kR2CopyPen;
        break;
    case kRopWhiteness:
        FState.Brush = TMfBrush{TMfBrushKind::Solid, Qt::white, 0, {}};
        FState.Rop2 = kR2CopyPen;
        break;
    case kRopDstInvert:
        // Inverting ignores the brush colour, but DrawDevicePath skips a null brush, so a solid
        // one is put in to make sure the area is filled.
        FState.Brush = TMfBrush{TMfBrushKind::Solid, Qt::black, 0, {}};
        FState.Rop2 = 6;
        break;
    case kRopPatInvert:
        // The selected brush stays and is combined with the destination by exclusive or.
        FState.Rop2 = 7;
        break;
    default:
        FState.Rop2 = kR2CopyPen;
        break; // PATCOPY and the rest
    }
    DrawDevicePath(device, true, false);
    FState.Brush = savedBrush;
    FState.Pen = savedPen;
    FState.Rop2 = savedRop;
}

// The painter works in device units here, so a gradient brush must have its end points in device
// units too.
void TPlayer::FillDeviceShape(const QPainterPath& device, const QBrush& brush) {
    if (!SpendPoints(std::uint64_t(device.elementCount()))) return;
    if (!PrepareDraw(FDeviceToOutput.mapRect(device.controlPointRect()))) return;
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->setRenderHint(QPainter::Antialiasing, true);
    FPainter->setTransform(FDeviceToOutput);
    FPainter->setPen(Qt::NoPen);
    FPainter->setBrush(brush);
    FPainter->drawPath(device);
}

void TPlayer::GradientFill(const std::vector<TGradientVertex>& v,
                           const std::vector<std::uint32_t>& idx, int mode) {
    if (FStopped || FState.InPath) return;
    const QTransform toDevice = LogicalToDevice();
    if (mode == 0 || mode == 1) {
        for (std::size_t i = 0; i + 1 < idx.size() && !FStopped; i += 2) {
            if (idx[i] >= v.size() || idx[i + 1] >= v.size()) continue;
            const TGradientVertex& a = v[idx[i]];
            const TGradientVertex& b = v[idx[i + 1]];
            // Only the area is normalized; the gradient's ends keep the vertices' own order. With
            // a at x = 100 and b at x = 0, the colour of a stays on the right.
            QRectF r = QRectF(a.Point, b.Point).normalized();
            QPointF from =
                mode == 0 ? QPointF(a.Point.x(), r.top()) : QPointF(r.left(), a.Point.y());
            QPointF to = mode == 0 ? QPointF(b.Point.x(), r.top()) : QPointF(r.left(), b.Point.y());
            QLinearGradient gradient(toDevice.map(from), toDevice.map(to));
            gradient.setColorAt(0, a.Colour);
            gradient.setColorAt(1, b.Colour);
            QPainterPath area;
            area.addRect(r);
            FillDeviceShape(toDevice.map(area), QBrush(gradient));
        }
        return;
    }
    if (mode != 2) return;
    const QTransform toOut = toDevice * FDeviceToOutput;
    for (std::size_t i = 0; i + 2 < idx.size() && !FStopped; i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
        const TGradientVertex* t[3] = {&v[idx[i]], &v[idx[i + 1]], &v[idx[i + 2]]};
        QPointF p[3];
        for (int j = 0; j < 3; ++j)
            p[j] = toOut.map(t[j]->Point);
        QRectF box = QPolygonF({p[0], p[1], p[2]}).boundingRect();
        // Shading only the part within the target keeps a huge triangle from costing more than
        // what can be seen.
        QRectF visible = box.intersected(FOutputLimit);
        if (!SpendPoints(3) || !PrepareDraw(box) || visible.isEmpty()) continue;
        // Colours interpolate across the triangle: shade a small picture of it.
        int w = std::clamp(int(std::ceil(visible.width())), 1, 1024);
        int h = std::clamp(int(std::ceil(visible.height())), 1, 1024);
        // Compared before subtracting, since the unsigned budget would wrap around.
        if (std::uint64_t(w) * std::uint64_t(h) > FPixelBudget) {
            Stop();
            return;
        }
        FPixelBudget -= std::uint64_t(w) * std::uint64_t(h);
        QImage shade(w, h, QImage::Format_ARGB32_Premultiplied);
        shade.fill(Qt::transparent);
        // Twice the signed area of the triangle. It is zero when the corners lie on one line; its
        // sign cancels in the weights, so either winding works.
        double den = (p[1].y() - p[2].y()) * (p[0].x() - p[2].x()) +
                     (p[2].x() - p[1].x()) * (p[0].y() - p[2].y());
        if (den == 0 || !std::isfinite(den)) continue;
        double sx = visible.width() / w, sy = visible.height() / h;
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(shade.scanLine(y));
            // Samples are taken at pixel centres. A visible width of 3000 is held to 1024 samples,
            // each about 2.93 output units apart.
            double py = visible.top() + (y + 0.5) * sy;
            for (int x = 0; x < w; ++x) {
                double px = visible.left() + (x + 0.5) * sx;
                // Each weight is 1 at its own corner and 0 on the opposite edge. For corners (0,
                // 0), (10, 0), (0, 10) the divisor is 100, and the point (2, 3) gets 0.5, 0.2 and
                // 0.3.
                double l0 = ((p[1].y() - p[2].y()) * (px - p[2].x()) +
                             (p[2].x() - p[1].x()) * (py - p[2].y())) /
                            den;
                double l1 = ((p[2].y() - p[0].y()) * (px - p[2].x()) +
                             (p[0].x() - p[2].x()) * (py - p[2].y())) /
                            den;
                double l2 = 1 - l0 - l1;
                // A negative weight means outside, where the picture stays transparent; the small
                // tolerance keeps edge pixels from being lost to rounding.
                if (l0 < -1e-3 || l1 < -1e-3 || l2 < -1e-3) continue;
                auto mix = [&](int (QColor::*channel)() const) {
                    double c = l0 * (t[0]->Colour.*channel)() + l1 * (t[1]->Colour.*channel)() +
                               l2 * (t[2]->Colour.*channel)();
                    // The tolerance lets a weight reach 1.002, which would turn 255 into 256.
                    return std::clamp(int(std::lround(c)), 0, 255);
                };
                line[x] = qRgb(mix(&QColor::red), mix(&QColor::green), mix(&QColor::blue));
            }
        }
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The visible rectangle is in output coordinates, so no transform may remain from earlier
        // drawing.
        FPainter->resetTransform();
        FPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        FPainter->drawImage(visible, shade);
    }
}

} // namespace metafile
