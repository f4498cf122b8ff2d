// SPDX-License-Identifier: GPL-2.0-or-later
// Pens, brushes, raster operations and the drawing of shapes and regions of the metafile
// player.
#include <algorithm>
#include <cmath>
#include <limits>

#include <QPainter>

#include "graphics/metafile/Limits.h"
#include "graphics/metafile/Player.h"

namespace metafile {

double TPlayer::OutputPenWidth() const {
    double w = FState.Pen.Width;
    if (!(w > 0)) return FPixel;
    w *= TransformScale(LogicalToDevice()) * FDeviceScale;
    if (!std::isfinite(w)) return FPixel;
    return std::clamp(w, FPixel, 1e5 * FPixel);
}

namespace {

double SegmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

} // namespace

// A pen wider than twice the distance from every visible point to the path covers the
// picture whole, as a pen of just that width does: wider ones only cost the stroker time
// (round joins of a huge radius take thousands of segments each).
double TPlayer::CoveringPenWidth(const QPainterPath& devicePath) const {
    const QPointF centre = FOutputLimit.center();
    double nearest = std::numeric_limits<double>::infinity();
    for (const QPolygonF& polygon : FDeviceToOutput.map(devicePath).toSubpathPolygons()) {
        for (qsizetype i = 0; i < polygon.size(); ++i)
            nearest = std::min(nearest, SegmentDistance(centre, polygon[i],
                                                        polygon[std::max<qsizetype>(i - 1, 0)]));
    }
    if (!std::isfinite(nearest)) return 1e5;
    return 2 * (std::hypot(FOutputLimit.width(), FOutputLimit.height()) / 2 + nearest) + 4;
}

bool TPlayer::MakePen(QPen& pen, const QPainterPath& devicePath) const {
    const TMfPen& p = FState.Pen;
    if (p.IsNull()) return false;
    double w = OutputPenWidth();
    const double drawn = w > 64 * FPixel ? std::min(w, CoveringPenWidth(devicePath)) : w;
    const double pixels = w / FPixel; // in pixels of the picture shown
    pen = QPen(p.Color, drawn);
    pen.setCosmetic(true); // widths are already in output pixels
    bool geometric = (p.Style & kPsGeometric) != 0;
    switch (p.Style & kPsEndCapMask) {
    case kPsEndCapSquare:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case kPsEndCapFlat:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(pixels <= 1.5 ? Qt::FlatCap : Qt::RoundCap);
        break;
    }
    switch (p.Style & kPsJoinMask) {
    case kPsJoinBevel:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case kPsJoinMiter:
        // GDI bevels a join whose miter would pass the limit, as SVG does; Qt's plain
        // miter join would cut it off at the limit instead.
        pen.setJoinStyle(Qt::SvgMiterJoin);
        pen.setMiterLimit(std::clamp(FState.MiterLimit, 1.0, 100.0));
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    }

    QList<qreal> dashes;
    std::uint32_t style = p.Style & kPsStyleMask;
    bool cosmeticPattern = !geometric;
    if (style == kPsUserStyle) {
        double unit =
            geometric ? TransformScale(LogicalToDevice()) * FDeviceScale / w : 1.0 / pixels;
        for (double d : p.Dashes)
            dashes.append(std::clamp(d * unit, 0.05, 1e4));
        if (dashes.size() % 2) dashes.append(dashes); // a pattern of odd length repeats twice
    } else if (style >= kPsDash && style <= kPsDashDotDot) {
        if (cosmeticPattern && pixels > 1.5) {
            // Old-style pens wider than a pixel draw solid whatever their style.
        } else if (cosmeticPattern) {
            static const QList<qreal> kPixel[] = {
                {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
            for (qreal d : kPixel[style - kPsDash])
                dashes.append(d / pixels);
        } else {
            static const QList<qreal> kWidth[] = {{3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
            dashes = kWidth[style - kPsDash];
        }
    } else if (style == kPsAlternate && pixels <= 1.5) {
        dashes = {1 / pixels, 1 / pixels};
    }
    if (!dashes.isEmpty() && drawn != w) {
        // Dashes are counted in pen widths.
        for (qreal& d : dashes)
            d *= w / drawn;
    }
    if (!dashes.isEmpty()) {
        // Qt strokes and fills every dash on its own: past a few thousand dashes, or wide
        // ones by the thousand, the line is drawn solid instead.
        double period = 0;
        for (qreal d : dashes)
            period += d * w;
        double length = devicePath.length() * FDeviceScale;
        // NOLINTNEXTLINE(bugprone-integer-division): whole dash and gap pairs
        double count = period > 0 ? length / period * double(dashes.size() / 2) : 0;
        if (period > 0 && std::isfinite(length) && count <= 20000 && count * pixels <= 2e6)
            pen.setDashPattern(dashes);
    }
    if (FRopColour.isValid()) pen.setColor(FRopColour);
    return true;
}

bool TPlayer::MakeBrush(const TMfBrush& b, QBrush& out) const {
    switch (b.Kind) {
    case TMfBrushKind::Null:
        return false;
    case TMfBrushKind::Solid:
        out = QBrush(b.Color);
        break;
    case TMfBrushKind::Hatched: {
        // HS_FDIAGONAL runs down from left to right, as Qt's forward diagonal pattern does.
        static const Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,
                                                Qt::FDiagPattern, Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
        out = QBrush(b.Color, b.Hatch >= 0 && b.Hatch < 6 ? kHatch[b.Hatch] : Qt::SolidPattern);
        // Hatch lines are as far apart as on a real device, in pixels of the picture.
        out.setTransform(QTransform::fromScale(FPixel / FDeviceScale, FPixel / FDeviceScale));
        break;
    }
    case TMfBrushKind::Pattern:
    case TMfBrushKind::MonoPattern: {
        if (b.Pattern.isNull()) {
            out = QBrush(b.Color);
            break;
        }
        QImage pattern = b.Pattern;
        if (b.Kind == TMfBrushKind::MonoPattern)
            pattern.setColorTable({FState.TextColor.rgb(), FState.BkColor.rgb()});
        out = QBrush(pattern);
        // One pattern pixel per output pixel, as on a real device.
        out.setTransform(QTransform::fromScale(FPixel / FDeviceScale, FPixel / FDeviceScale));
        break;
    }
    }
    if (FRopColour.isValid() && out.style() == Qt::SolidPattern) out.setColor(FRopColour);
    return true;
}

bool TPlayer::ApplyRop2() {
    FRopColour = QColor();
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (FState.Rop2) {
    case 1:
        FRopColour = Qt::black;
        break; // R2_BLACK
    case 2:
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break; // R2_NOTMERGEPEN
    case 3:
        mode = QPainter::RasterOp_NotSourceAndDestination;
        break; // R2_MASKNOTPEN
    case 4:
        mode = QPainter::RasterOp_NotSource;
        break; // R2_NOTCOPYPEN
    case 5:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break; // R2_MASKPENNOT
    case 6:
        mode = QPainter::RasterOp_NotDestination;
        break; // R2_NOT
    case 7:
        mode = QPainter::RasterOp_SourceXorDestination;
        break; // R2_XORPEN
    case 8:
        mode = QPainter::RasterOp_NotSourceOrNotDestination;
        break; // R2_NOTMASKPEN
    case 9:
        mode = QPainter::RasterOp_SourceAndDestination;
        break; // R2_MASKPEN
    case 10:
        mode = QPainter::RasterOp_NotSourceXorDestination;
        break; // R2_NOTXORPEN
    case 11:
        return false; // R2_NOP
    case 12:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break; // R2_MERGENOTPEN
    case 14:
        mode = QPainter::RasterOp_SourceOrNotDestination;
        break; // R2_MERGEPENNOT
    case 15:
        mode = QPainter::RasterOp_SourceOrDestination;
        break; // R2_MERGEPEN
    case 16:
        FRopColour = Qt::white;
        break; // R2_WHITE
    default:
        break; // R2_COPYPEN
    }
    FPainter->setCompositionMode(mode);
    // Bitwise operations on antialiased edges would leave fringes.
    FPainter->setRenderHint(QPainter::Antialiasing, mode == QPainter::CompositionMode_SourceOver);
    return true;
}

bool TPlayer::PrepareDraw(const QRectF& out) {
    if (FStopped) return false;
    if (!std::isfinite(out.left()) || !std::isfinite(out.top()) || !std::isfinite(out.right()) ||
        !std::isfinite(out.bottom()))
        return false;
    if (std::abs(out.left()) > kMaxOutputCoordinate ||
        std::abs(out.right()) > kMaxOutputCoordinate ||
        std::abs(out.top()) > kMaxOutputCoordinate || std::abs(out.bottom()) > kMaxOutputCoordinate)
        return false;
    FDrawnBounds = FDrawnBounds.isNull() ? out : FDrawnBounds.united(out);
    if (!SpendArea(out)) return false;
    if (!FPainter || !out.intersects(FOutputLimit)) return false;
    ApplyClip();
    return true;
}

void TPlayer::DrawDevicePath(QPainterPath path, bool fill, bool stroke) {
    if (FStopped || path.isEmpty()) return;
    bool doFill = fill && FState.Brush.Kind != TMfBrushKind::Null;
    bool doStroke = stroke && !FState.Pen.IsNull();
    if (!doFill && !doStroke) return;
    if (!SpendPoints(std::uint64_t(path.elementCount()))) return;
    path.setFillRule(FState.PolyFillMode == kWinding ? Qt::WindingFill : Qt::OddEvenFill);
    double margin = doStroke ? OutputPenWidth() : 0;
    QRectF out =
        FDeviceToOutput.mapRect(path.controlPointRect()).adjusted(-margin, -margin, margin, margin);
    if (doStroke) {
        // Each segment of a wide line is a shape of its own for Qt's stroker and rasterizer.
        double reach =
            std::min(margin, std::hypot(FOutputLimit.width(), FOutputLimit.height()) + 1);
        FArea += double(path.elementCount()) * reach * reach / 4;
    }
    if (!PrepareDraw(out)) return;
    if (!ApplyRop2()) return;
    const bool smooth = FPainter->testRenderHint(QPainter::Antialiasing);
    const bool opaque = FState.BkMode == kBkOpaque;
    if (doFill) {
        QBrush brush;
        if (MakeBrush(FState.Brush, brush)) {
            FPainter->setTransform(FDeviceToOutput);
            FPainter->setPen(Qt::NoPen);
            FPainter->setBrush(brush);
            // Hatches show the background colour between their lines in opaque mode.
            FPainter->setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
            FPainter->setBackground(FState.BkColor);
            // GDI fills whole pixels: shapes that share an edge leave no seam between them.
            FPainter->setRenderHint(QPainter::Antialiasing, false);
            FPainter->drawPath(path);
        }
    }
    if (doStroke) {
        QPen pen;
        if (MakePen(pen, path)) {
            // GDI puts a line on the centres of the pixels its coordinates name.
            FPainter->setTransform(FDeviceToOutput *
                                   QTransform::fromTranslate(FPixel / 2, FPixel / 2));
            FPainter->setBrush(Qt::NoBrush);
            FPainter->setBackgroundMode(Qt::TransparentMode);
            FPainter->setRenderHint(QPainter::Antialiasing, smooth);
            if (opaque && pen.style() == Qt::CustomDashLine) {
                // In opaque mode the gaps of a dashed line take the background colour.
                QPen gaps = pen;
                gaps.setStyle(Qt::SolidLine);
                gaps.setColor(FState.BkColor);
                FPainter->setPen(gaps);
                FPainter->drawPath(path);
            }
            FPainter->setPen(pen);
            FPainter->drawPath(path);
        }
    }
}

void TPlayer::FillOutputRegion(const QRegion& region, const TMfBrush& brush, int rop2) {
    if (FStopped || region.isEmpty()) return;
    if (!SpendPoints(std::uint64_t(region.rectCount()) * 4)) return;
    if (!PrepareDraw(QRectF(region.boundingRect()))) return;
    int saved = FState.Rop2;
    FState.Rop2 = rop2;
    bool draw = ApplyRop2();
    FState.Rop2 = saved;
    if (!draw) return;
    QBrush qbrush;
    TMfBrush scaled = brush;
    if (!MakeBrush(scaled, qbrush)) return;
    // Brush patterns are laid out per device unit; here the region is in output pixels.
    if (brush.Kind != TMfBrushKind::Solid)
        qbrush.setTransform(QTransform::fromScale(FPixel, FPixel));
    QPainterPath path;
    path.addRegion(region);
    FPainter->resetTransform();
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FPainter->setPen(Qt::NoPen);
    FPainter->setBrush(qbrush);
    FPainter->setBackgroundMode(FState.BkMode == kBkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    FPainter->setBackground(FState.BkColor);
    FPainter->drawPath(path);
}

void TPlayer::FillRegion(const std::vector<QRect>& rects, const TMfBrush& brush) {
    if (!SpendPoints(std::uint64_t(rects.size()) * 4)) return;
    FillOutputRegion(LogicalRectsRegion(rects), brush, kR2CopyPen);
}

void TPlayer::FrameRegion(const std::vector<QRect>& rects, const TMfBrush& brush, QSizeF stroke) {
    if (!SpendPoints(std::uint64_t(rects.size()) * 4)) return;
    QRegion region = LogicalRectsRegion(rects);
    QTransform t = LogicalToDevice() * FDeviceToOutput;
    QPointF d = t.map(QPointF(stroke.width(), stroke.height())) - t.map(QPointF(0, 0));
    const double pixel = FPixel;
    auto width = [pixel](double v) {
        return int(std::lround(std::isfinite(v) ? std::clamp(std::abs(v), pixel, 10000.0 * pixel)
                                                : pixel));
    };
    int wx = width(d.x()), wy = width(d.y());
    // The frame is the region less the region shrunk by the stroke on every side.
    QRegion inner = region;
    inner &= region.translated(wx, 0);
    inner &= region.translated(-wx, 0);
    inner &= region.translated(0, wy);
    inner &= region.translated(0, -wy);
    FillOutputRegion(region - inner, brush, kR2CopyPen);
}

void TPlayer::InvertRegion(const std::vector<QRect>& rects) {
    if (!SpendPoints(std::uint64_t(rects.size()) * 4)) return;
    TMfBrush black;
    black.Color = Qt::black;
    FillOutputRegion(LogicalRectsRegion(rects), black, 6); // R2_NOT
}

} // namespace metafile
