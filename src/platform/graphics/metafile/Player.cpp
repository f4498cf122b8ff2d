// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/Player.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "graphics/metafile/Limits.h"

namespace metafile {
namespace {

double Scale(const QTransform& t) { return TransformScale(t); }

bool Finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

// The region covered by many rectangles, united pairwise so that the cost stays near linear.
QRegion UniteRects(const std::vector<QRect>& rects, std::size_t lo, std::size_t hi) {
    if (hi - lo <= 8) {
        QRegion r;
        for (std::size_t i = lo; i < hi; ++i) r += rects[i];
        return r;
    }
    std::size_t mid = lo + (hi - lo) / 2;
    return UniteRects(rects, lo, mid) | UniteRects(rects, mid, hi);
}

} // namespace

QPolygonF ClipPolygon(const QPolygonF& polygon, const QRectF& rect) {
    QPolygonF out = polygon;
    // Each pass keeps the side of one edge: left, right, top, bottom.
    for (int edge = 0; edge < 4 && !out.isEmpty(); ++edge) {
        auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0: return p.x() >= rect.left();
            case 1: return p.x() <= rect.right();
            case 2: return p.y() >= rect.top();
            default: return p.y() <= rect.bottom();
            }
        };
        auto cross = [&](const QPointF& a, const QPointF& b) {
            double t = edge == 0 ? (rect.left() - a.x()) / (b.x() - a.x())
                     : edge == 1 ? (rect.right() - a.x()) / (b.x() - a.x())
                     : edge == 2 ? (rect.top() - a.y()) / (b.y() - a.y())
                                 : (rect.bottom() - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        QPolygonF in = out;
        out.clear();
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF& cur = in[i];
            const QPointF& prev = in[(i + in.size() - 1) % in.size()];
            if (inside(cur)) {
                if (!inside(prev)) out.append(cross(prev, cur));
                out.append(cur);
            } else if (inside(prev)) {
                out.append(cross(prev, cur));
            }
        }
    }
    return out;
}

TPlayer::TPlayer(QPainter* painter, const QRectF& target, const TPlaybackFrame& frame)
    : FPainter(painter), FTarget(target), FFrame(frame), FPixelBudget(kMaxDecodedPixels) {
    QTransform caller = painter ? painter->transform() : QTransform();
    const QRectF& f = frame.DeviceFrame;
    double sx = f.width() != 0 ? target.width() / f.width() : 1;
    double sy = f.height() != 0 ? target.height() / f.height() : 1;
    FDeviceToOutput = QTransform::fromTranslate(-f.left(), -f.top()) * QTransform::fromScale(sx, sy) *
                      QTransform::fromTranslate(target.left(), target.top()) * caller;
    FDeviceScale = Scale(FDeviceToOutput);
    if (!(FDeviceScale > 0) || !std::isfinite(FDeviceScale)) FDeviceScale = 1;
    FOutputLimit = caller.mapRect(target);
    FAreaBudget = std::max(kMinAreaBudget, kAreaBudgetFactor * FOutputLimit.width() * FOutputLimit.height());

    if (frame.WindowsMetafile) {
        FState.MapMode = kMmAnisotropic;
        FState.WindowOrg = frame.InitialWindowOrg;
        FState.WindowExt = frame.InitialWindowExt;
        FState.ViewportExt = QSizeF(std::abs(frame.InitialWindowExt.width()),
                                    std::abs(frame.InitialWindowExt.height()));
    }
    if (FPainter) {
        FPainter->save();
        FPainter->setClipRect(target, Qt::IntersectClip);
        FPainter->save();
        FAppliedClip = FState.ClipSerial;
    }
}

TPlayer::~TPlayer() {
    if (FPainter) {
        FPainter->restore();
        FPainter->restore();
    }
}

bool TPlayer::CountRecord() {
    if (++FRecords > kMaxRecords) FStopped = true;
    return !FStopped;
}

bool TPlayer::SpendPoints(std::uint64_t count) {
    FPoints += count;
    if (FPoints > kMaxPoints) FStopped = true;
    return !FStopped;
}

bool TPlayer::SpendArea(const QRectF& outputBounds) {
    QRectF visible = outputBounds.intersected(FOutputLimit);
    FArea += 16 + (visible.isValid() ? visible.width() * visible.height() : 0);
    if (FArea > FAreaBudget) FStopped = true;
    return !FStopped;
}

QColor TPlayer::ColorRef(std::uint32_t c) const {
    if ((c >> 24) == 1) {
        std::uint32_t index = c & 0xFFFF;
        if (FState.Palette && index < FState.Palette->size()) return QColor((*FState.Palette)[index]);
        return Qt::black;
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// ---- Drawing state ---------------------------------------------------------------------

void TPlayer::SaveDC() {
    if (FSaved.size() >= std::size_t(kMaxSavedStates)) return;
    FSaved.push_back(FState);
}

void TPlayer::RestoreDC(int which) {
    std::size_t depth = FSaved.size();
    std::size_t keep; // states that stay saved after the restore
    if (which < 0) {
        std::size_t back = std::size_t(-std::int64_t(which));
        if (back > depth) return;
        keep = depth - back;
    } else if (which > 0) {
        if (std::size_t(which) > depth) return;
        keep = std::size_t(which) - 1;
    } else {
        return;
    }
    // The current path survives a restore only in that it is replaced by the saved one.
    FState = FSaved[keep];
    FSaved.resize(keep);
}

void TPlayer::SetMapMode(int mode) {
    if (mode < kMmText || mode > kMmAnisotropic) return;
    FState.MapMode = mode;
    if (FFrame.WindowsMetafile) return; // the picture's window keeps mapping onto its frame
    const double mx = FFrame.DevicePerMmX, my = FFrame.DevicePerMmY;
    auto metric = [&](double unitsPerMm) {
        FState.WindowExt = QSizeF(unitsPerMm, unitsPerMm);
        FState.ViewportExt = QSizeF(mx, -my);
    };
    switch (mode) {
    case kMmText:
        FState.WindowExt = FState.ViewportExt = QSizeF(1, 1);
        break;
    case kMmLoMetric:
    case kMmIsotropic: metric(10); break;
    case kMmHiMetric: metric(100); break;
    case kMmLoEnglish: metric(100 / 25.4); break;
    case kMmHiEnglish: metric(1000 / 25.4); break;
    case kMmTwips: metric(1440 / 25.4); break;
    default: break; // anisotropic keeps the extents it had
    }
}

void TPlayer::SetWindowExt(QSizeF s) {
    if (s.width() == 0 || s.height() == 0 || !std::isfinite(s.width()) || !std::isfinite(s.height())) return;
    if (!FFrame.WindowsMetafile && FState.MapMode != kMmIsotropic && FState.MapMode != kMmAnisotropic) return;
    FState.WindowExt = s;
}

void TPlayer::SetViewportExt(QSizeF s) {
    if (s.width() == 0 || s.height() == 0 || !std::isfinite(s.width()) || !std::isfinite(s.height())) return;
    if (!FFrame.WindowsMetafile && FState.MapMode != kMmIsotropic && FState.MapMode != kMmAnisotropic) return;
    FState.ViewportExt = s;
}

void TPlayer::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    SetWindowExt(QSizeF(FState.WindowExt.width() * xNum / xDenom, FState.WindowExt.height() * yNum / yDenom));
}

void TPlayer::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    SetViewportExt(QSizeF(FState.ViewportExt.width() * xNum / xDenom, FState.ViewportExt.height() * yNum / yDenom));
}

void TPlayer::SetWorldTransform(const QTransform& t) {
    if (!Finite(t) || t.determinant() == 0) return;
    FState.World = t;
}

void TPlayer::ModifyWorldTransform(const QTransform& t, int mode) {
    switch (mode) {
    case 1: FState.World = QTransform(); break;
    case 2: SetWorldTransform(t * FState.World); break;
    case 3: SetWorldTransform(FState.World * t); break;
    case 4: SetWorldTransform(t); break;
    default: break;
    }
}

QTransform TPlayer::PageTransform() const {
    QSizeF we = FState.WindowExt, ve = FState.ViewportExt;
    double sx = ve.width() / we.width(), sy = ve.height() / we.height();
    if (FState.MapMode == kMmIsotropic) {
        // Both axes get the smaller of the two scales, each keeping its sign.
        double m = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    if (!std::isfinite(sx) || !std::isfinite(sy)) sx = sy = 1;
    return QTransform::fromTranslate(-FState.WindowOrg.x(), -FState.WindowOrg.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(FState.ViewportOrg.x(), FState.ViewportOrg.y());
}

// ---- Objects ---------------------------------------------------------------------------

void TPlayer::SetObject(std::uint32_t index, TMfObject object) {
    if (index >= kMaxObjects) return;
    FObjects[index] = std::move(object);
}

int TPlayer::AddObject(TMfObject object) {
    std::uint32_t i = FNextFreeHint;
    while (i < kMaxObjects && FObjects.count(i)) ++i;
    if (i >= kMaxObjects) return -1;
    FObjects[i] = std::move(object);
    FNextFreeHint = i + 1;
    return int(i);
}

const TMfObject* TPlayer::Object(std::uint32_t index) const {
    auto it = FObjects.find(index);
    return it == FObjects.end() ? nullptr : &it->second;
}

void TPlayer::SelectValue(const TMfObject& object) {
    if (auto* pen = std::get_if<TMfPen>(&object)) FState.Pen = *pen;
    else if (auto* brush = std::get_if<TMfBrush>(&object)) FState.Brush = *brush;
    else if (auto* font = std::get_if<TMfFont>(&object)) FState.Font = *font;
    else if (auto* palette = std::get_if<TMfPalette>(&object)) FState.Palette = palette->Entries;
    else if (auto* region = std::get_if<TMfRegion>(&object)) SelectClipLogicalRects(region->Rects, false);
}

void TPlayer::SelectObject(std::uint32_t index) {
    if (!FFrame.WindowsMetafile && (index & 0x80000000u)) {
        SelectStockObject(index & 0x7FFFFFFFu);
        return;
    }
    if (const TMfObject* object = Object(index)) SelectValue(*object);
}

void TPlayer::SelectStockObject(std::uint32_t stock) { SelectValue(StockObject(stock)); }

void TPlayer::DeleteObject(std::uint32_t index) {
    if (FObjects.erase(index) && index < FNextFreeHint) FNextFreeHint = index;
}

// ---- Clipping --------------------------------------------------------------------------

void TPlayer::ChangedClip() { FState.ClipSerial = ++FClipCounter; }

QRegion TPlayer::OutputRegion(const QPolygonF& polygon) const {
    // Clipping outside the target changes nothing, and keeps coordinates in int range.
    QRectF limit = FOutputLimit.adjusted(-4, -4, 4, 4);
    QRectF box = polygon.boundingRect();
    if (!std::isfinite(box.left()) || !std::isfinite(box.right()) || !std::isfinite(box.top()) ||
        !std::isfinite(box.bottom()))
        return {};
    bool axisAligned = polygon.size() == 5 || polygon.size() == 4;
    for (int i = 0; axisAligned && i < 4; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % 4];
        axisAligned = a.x() == b.x() || a.y() == b.y();
    }
    if (axisAligned) {
        QRectF r = box.intersected(limit);
        if (r.isEmpty()) return {};
        QPoint tl(int(std::lround(r.left())), int(std::lround(r.top())));
        QPoint br(int(std::lround(r.right())) - 1, int(std::lround(r.bottom())) - 1);
        return QRegion(QRect(tl, br));
    }
    if (!box.intersects(limit)) return {};
    return QRegion(ClipPolygon(polygon, limit).toPolygon(), Qt::OddEvenFill);
}

QRegion TPlayer::LogicalRectsRegion(const std::vector<QRect>& rects) const {
    QTransform t = LogicalToDevice() * FDeviceToOutput;
    std::vector<QRect> out;
    out.reserve(rects.size());
    QRegion complex;
    for (const QRect& r : rects) {
        QRectF lr = QRectF(QPointF(r.left(), r.top()), QPointF(r.right() + 1.0, r.bottom() + 1.0)).normalized();
        QRegion part = OutputRegion(t.map(QPolygonF(lr)));
        if (part.rectCount() == 1) out.push_back(part.boundingRect());
        else if (!part.isEmpty()) complex += part;
    }
    QRegion region = out.empty() ? QRegion() : UniteRects(out, 0, out.size());
    return region | complex;
}

void TPlayer::CombineClip(const QRegion& region, int mode) {
    QRegion everything(FOutputLimit.toAlignedRect().adjusted(-4, -4, 4, 4));
    QRegion current = FState.HasClip ? FState.Clip : everything;
    switch (mode) {
    case kRgnAnd: current &= region; break;
    case kRgnOr: current |= region; break;
    case kRgnXor: current ^= region; break;
    case kRgnDiff: current -= region; break;
    case kRgnCopy: current = region; break;
    default: return;
    }
    SpendPoints(std::uint64_t(current.rectCount()) * 4);
    FState.Clip = current;
    FState.HasClip = true;
    ChangedClip();
}

void TPlayer::IntersectClipRect(const QRectF& r) {
    QTransform t = LogicalToDevice() * FDeviceToOutput;
    CombineClip(OutputRegion(t.map(QPolygonF(r.normalized()))), kRgnAnd);
}

void TPlayer::ExcludeClipRect(const QRectF& r) {
    QTransform t = LogicalToDevice() * FDeviceToOutput;
    CombineClip(OutputRegion(t.map(QPolygonF(r.normalized()))), kRgnDiff);
}

void TPlayer::SelectClipDeviceRects(const std::vector<QRectF>& rects, bool none, int mode) {
    if (none) {
        if (mode == kRgnCopy) {
            FState.HasClip = false;
            FState.Clip = QRegion();
            ChangedClip();
        }
        return;
    }
    if (!SpendPoints(std::uint64_t(rects.size()) * 4)) return;
    std::vector<QRect> out;
    out.reserve(rects.size());
    QRegion complex;
    for (const QRectF& r : rects) {
        QRegion part = OutputRegion(FDeviceToOutput.map(QPolygonF(r.normalized())));
        if (part.rectCount() == 1) out.push_back(part.boundingRect());
        else if (!part.isEmpty()) complex += part;
    }
    QRegion region = out.empty() ? QRegion() : UniteRects(out, 0, out.size());
    CombineClip(region | complex, mode);
}

void TPlayer::SelectClipLogicalRects(const std::vector<QRect>& rects, bool none) {
    if (none) {
        FState.HasClip = false;
        FState.Clip = QRegion();
        ChangedClip();
        return;
    }
    if (!SpendPoints(std::uint64_t(rects.size()) * 4)) return;
    CombineClip(LogicalRectsRegion(rects), kRgnCopy);
}

void TPlayer::OffsetClip(QPointF offset) {
    if (!FState.HasClip) return;
    QTransform t = LogicalToDevice() * FDeviceToOutput;
    QPointF d = t.map(offset) - t.map(QPointF(0, 0));
    if (!std::isfinite(d.x()) || !std::isfinite(d.y()) || std::abs(d.x()) > 1e6 || std::abs(d.y()) > 1e6) return;
    FState.Clip.translate(int(std::lround(d.x())), int(std::lround(d.y())));
    ChangedClip();
}

void TPlayer::SetMetaRegion() {
    if (FState.HasClip) {
        FState.Meta = FState.HasMeta ? FState.Meta & FState.Clip : FState.Clip;
        FState.HasMeta = true;
    }
    FState.HasClip = false;
    FState.Clip = QRegion();
    ChangedClip();
}

void TPlayer::ApplyClip() {
    if (FAppliedClip == FState.ClipSerial) return;
    FPainter->restore();
    FPainter->save();
    if (FState.HasClip || FState.HasMeta) {
        QRegion r = FState.HasClip && FState.HasMeta ? FState.Clip & FState.Meta
                    : FState.HasClip                 ? FState.Clip
                                                     : FState.Meta;
        FPainter->resetTransform();
        FPainter->setClipRegion(r, Qt::IntersectClip);
    }
    FAppliedClip = FState.ClipSerial;
}

// ---- Pens, brushes and drawing ---------------------------------------------------------

double TPlayer::OutputPenWidth() const {
    double w = FState.Pen.Width;
    if (!(w > 0)) return 1;
    w *= Scale(LogicalToDevice()) * FDeviceScale;
    if (!std::isfinite(w)) return 1;
    return std::clamp(w, 1.0, 1e5);
}

bool TPlayer::MakePen(QPen& pen, const QPainterPath& devicePath) const {
    const TMfPen& p = FState.Pen;
    if (p.IsNull()) return false;
    double w = OutputPenWidth();
    pen = QPen(p.Color, w);
    pen.setCosmetic(true); // widths are already in output pixels
    bool geometric = (p.Style & kPsGeometric) != 0;
    switch (p.Style & kPsEndCapMask) {
    case kPsEndCapSquare: pen.setCapStyle(Qt::SquareCap); break;
    case kPsEndCapFlat: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(w <= 1.5 ? Qt::FlatCap : Qt::RoundCap); break;
    }
    switch (p.Style & kPsJoinMask) {
    case kPsJoinBevel: pen.setJoinStyle(Qt::BevelJoin); break;
    case kPsJoinMiter:
        // GDI bevels a join whose miter would pass the limit, as SVG does; Qt's plain
        // miter join would cut it off at the limit instead.
        pen.setJoinStyle(Qt::SvgMiterJoin);
        pen.setMiterLimit(std::clamp(FState.MiterLimit, 1.0, 100.0));
        break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }

    QList<qreal> dashes;
    std::uint32_t style = p.Style & kPsStyleMask;
    bool cosmeticPattern = !geometric;
    if (style == kPsUserStyle) {
        double unit = geometric ? Scale(LogicalToDevice()) * FDeviceScale / w : 1.0 / w;
        for (double d : p.Dashes) dashes.append(std::clamp(d * unit, 0.05, 1e4));
        if (dashes.size() % 2) dashes.append(dashes); // a pattern of odd length repeats twice
    } else if (style >= kPsDash && style <= kPsDashDotDot) {
        if (cosmeticPattern && w > 1.5) {
            // Old-style pens wider than a pixel draw solid whatever their style.
        } else if (cosmeticPattern) {
            static const QList<qreal> kPixel[] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
            for (qreal d : kPixel[style - kPsDash]) dashes.append(d / w);
        } else {
            static const QList<qreal> kWidth[] = {{3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
            dashes = kWidth[style - kPsDash];
        }
    } else if (style == kPsAlternate && w <= 1.5) {
        dashes = {1 / w, 1 / w};
    }
    if (!dashes.isEmpty()) {
        // Qt strokes and fills every dash on its own: past a few thousand dashes, or wide
        // ones by the thousand, the line is drawn solid instead.
        double period = 0;
        for (qreal d : dashes) period += d * w;
        double length = devicePath.length() * FDeviceScale;
        double count = period > 0 ? length / period * double(dashes.size() / 2) : 0;
        if (period > 0 && std::isfinite(length) && count <= 20000 && count * w <= 2e6) pen.setDashPattern(dashes);
    }
    if (FRopColour.isValid()) pen.setColor(FRopColour);
    return true;
}

bool TPlayer::MakeBrush(const TMfBrush& b, QBrush& out) const {
    switch (b.Kind) {
    case TMfBrushKind::Null: return false;
    case TMfBrushKind::Solid: out = QBrush(b.Color); break;
    case TMfBrushKind::Hatched: {
        // HS_FDIAGONAL runs down from left to right, as Qt's forward diagonal pattern does.
        static const Qt::BrushStyle kHatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        out = QBrush(b.Color, b.Hatch >= 0 && b.Hatch < 6 ? kHatch[b.Hatch] : Qt::SolidPattern);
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
        out.setTransform(QTransform::fromScale(1 / FDeviceScale, 1 / FDeviceScale));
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
    case 1: FRopColour = Qt::black; break;                                 // R2_BLACK
    case 2: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;   // R2_NOTMERGEPEN
    case 3: mode = QPainter::RasterOp_NotSourceAndDestination; break;      // R2_MASKNOTPEN
    case 4: mode = QPainter::RasterOp_NotSource; break;                    // R2_NOTCOPYPEN
    case 5: mode = QPainter::RasterOp_SourceAndNotDestination; break;      // R2_MASKPENNOT
    case 6: mode = QPainter::RasterOp_NotDestination; break;               // R2_NOT
    case 7: mode = QPainter::RasterOp_SourceXorDestination; break;         // R2_XORPEN
    case 8: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;    // R2_NOTMASKPEN
    case 9: mode = QPainter::RasterOp_SourceAndDestination; break;         // R2_MASKPEN
    case 10: mode = QPainter::RasterOp_NotSourceXorDestination; break;     // R2_NOTXORPEN
    case 11: return false;                                                 // R2_NOP
    case 12: mode = QPainter::RasterOp_NotSourceOrDestination; break;      // R2_MERGENOTPEN
    case 14: mode = QPainter::RasterOp_SourceOrNotDestination; break;      // R2_MERGEPENNOT
    case 15: mode = QPainter::RasterOp_SourceOrDestination; break;         // R2_MERGEPEN
    case 16: FRopColour = Qt::white; break;                                // R2_WHITE
    default: break;                                                        // R2_COPYPEN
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
    if (std::abs(out.left()) > kMaxOutputCoordinate || std::abs(out.right()) > kMaxOutputCoordinate ||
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
    QRectF out = FDeviceToOutput.mapRect(path.controlPointRect()).adjusted(-margin, -margin, margin, margin);
    if (doStroke) {
        // Each segment of a wide line is a shape of its own for Qt's stroker and rasterizer.
        double reach = std::min(margin, std::hypot(FOutputLimit.width(), FOutputLimit.height()) + 1);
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
            FPainter->setTransform(FDeviceToOutput * QTransform::fromTranslate(0.5, 0.5));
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
    if (brush.Kind == TMfBrushKind::Pattern || brush.Kind == TMfBrushKind::MonoPattern)
        qbrush.setTransform(QTransform());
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
    auto width = [](double v) { return std::isfinite(v) ? int(std::lround(std::clamp(std::abs(v), 1.0, 10000.0))) : 1; };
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
