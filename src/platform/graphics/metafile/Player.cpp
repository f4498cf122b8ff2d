// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/Player.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "graphics/metafile/Limits.h"

namespace metafile {
namespace {

double Scale(const QTransform& t) {
    return TransformScale(t);
}

// Transforms read from a file may hold NaN or infinity, which would spread into every point they
// map.
bool Finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

// The region covered by many rectangles, united pairwise so that the cost stays near linear.
QRegion UniteRects(const std::vector<QRect>& rects, std::size_t lo, std::size_t hi) {
    // Longer runs are halved until at most 8 rectangles remain: 20 split into 10 and 10, then into
    // four runs of 5. An empty range gives an empty region.
    if (hi - lo <= 8) {
        QRegion r;
        for (std::size_t i = lo; i < hi; ++i)
            r += rects[i];
        return r;
    }
    std::size_t mid = lo + (hi - lo) / 2;
    return UniteRects(rects, lo, mid) | UniteRects(rects, mid, hi);
}

// A window or viewport extent is kept when it is finite and not empty, and, in an enhanced
// metafile, only under the mapping modes whose extents can change.
bool ExtentAccepted(QSizeF s, bool windowsMetafile, int mapMode) {
    // PageTransform divides by the window extent, so a zero must never get into the state.
    if (s.width() == 0 || s.height() == 0 || !std::isfinite(s.width()) ||
        !std::isfinite(s.height()))
        return false;
    return windowsMetafile || mapMode == kMmIsotropic || mapMode == kMmAnisotropic;
}

} // namespace

// Clips against one edge after another, each pass working on the points the last one left. Points
// exactly on an edge are kept, and the loop ends early once nothing remains.
QPolygonF ClipPolygon(const QPolygonF& polygon, const QRectF& rect) {
    QPolygonF out = polygon;
    // Each pass keeps the side of one edge: left, right, top, bottom.
    for (int edge = 0; edge < 4 && !out.isEmpty(); ++edge) {
        auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0:
                return p.x() >= rect.left();
            case 1:
                return p.x() <= rect.right();
            case 2:
                return p.y() >= rect.top();
            default:
                return p.y() <= rect.bottom();
            }
        };
        auto cross = [&](const QPointF& a, const QPointF& b) {
            // The share of the way from a to b at which the edge is met: from x = -10 to x = 30
            // with the left edge at 0, t is 10 / 40 = 0.25. The divisor cannot be 0, since cross
            // is called only for points on different sides of the edge.
            double t = edge == 0   ? (rect.left() - a.x()) / (b.x() - a.x())
                       : edge == 1 ? (rect.right() - a.x()) / (b.x() - a.x())
                       : edge == 2 ? (rect.top() - a.y()) / (b.y() - a.y())
                                   : (rect.bottom() - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        QPolygonF in = out;
        out.clear();
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF& cur = in[i];
            // The point before the first is the last, so the polygon counts as closed whether or
            // not its first point is repeated.
            const QPointF& prev = in[(i + in.size() - 1) % in.size()];
            if (inside(cur)) {
                // On the way in, the crossing comes before the point itself; on the way out only
                // the crossing is added. This keeps the outline in order.
                if (!inside(prev)) out.append(cross(prev, cur));
                out.append(cur);
            } else if (inside(prev)) {
                out.append(cross(prev, cur));
            }
        }
    }
    return out;
}

TPlayer::TPlayer(QPainter* painter, const QRectF& target, const TPlaybackFrame& frame, double pixel)
    : FPainter(painter), FTarget(target), FFrame(frame),
      FPixel(pixel >= 1 && std::isfinite(pixel) ? pixel : 1), FPixelBudget(kMaxDecodedPixels) {
    QTransform caller = painter ? painter->transform() : QTransform();
    const QRectF& f = frame.DeviceFrame;
    double sx = f.width() != 0 ? target.width() / f.width() : 1;
    double sy = f.height() != 0 ? target.height() / f.height() : 1;
    // Qt applies the leftmost factor first. With a frame 200 wide from 0 and a target 100 wide at
    // x = 50, device x = 100 becomes 100 * 0.5 + 50 = 100, and then the caller's transform
    // applies.
    FDeviceToOutput = QTransform::fromTranslate(-f.left(), -f.top()) *
                      QTransform::fromScale(sx, sy) *
                      QTransform::fromTranslate(target.left(), target.top()) * caller;
    FDeviceScale = Scale(FDeviceToOutput);
    // Written as a negation so that NaN also falls back to 1.
    if (!(FDeviceScale > 0) || !std::isfinite(FDeviceScale)) FDeviceScale = 1;
    FOutputLimit = caller.mapRect(target);
    // A small target gets the floor: at 100 by 100 the factor gives 2,560,000, less than the
    // 16,777,216 that apply when FPixel is 1.
    FAreaBudget = std::max(kMinAreaBudget * FPixel * FPixel,
                           kAreaBudgetFactor * FOutputLimit.width() * FOutputLimit.height());

    // The viewport takes the window's size without its sign, so the first scale is 1 or -1. A
    // window of 100 by -200 gives a viewport of 100 by 200 and turns the y axis over.
    if (frame.WindowsMetafile) {
        FState.MapMode = kMmAnisotropic;
        FState.WindowOrg = frame.InitialWindowOrg;
        FState.WindowExt = frame.InitialWindowExt;
        FState.ViewportExt = QSizeF(std::abs(frame.InitialWindowExt.width()),
                                    std::abs(frame.InitialWindowExt.height()));
    }
    if (FPainter) {
        // Two saves are nested. The outer one keeps the caller's state; the inner one keeps the
        // target clip and the hint, and ApplyClip goes back to it for each new clip.
        FPainter->save();
        FPainter->setClipRect(target, Qt::IntersectClip);
        // Hatch patterns follow the brush's transform, which keeps them in picture pixels.
        FPainter->setRenderHint(QPainter::NonCosmeticBrushPatterns, true);
        FPainter->save();
        // The painter already matches the starting state, so ApplyClip has nothing to do until the
        // clip changes.
        FAppliedClip = FState.ClipSerial;
    }
}

TPlayer::~TPlayer() {
    if (FPainter) {
        // One restore for each of the two saves in the constructor; ApplyClip always leaves both
        // in place.
        FPainter->restore();
        FPainter->restore();
    }
}

bool TPlayer::CountRecord() {
    // Record 4,000,000 still passes and the next one stops the playback. The result is also false
    // when another budget has already run out.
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
    // Each call has a basic cost, so shapes that are tiny or wholly outside the target use up the
    // budget too. With FPixel 1, a visible area of 100 by 50 costs 5016.
    FArea += 16 * FPixel * FPixel + (visible.isValid() ? visible.width() * visible.height() : 0);
    if (FArea > FAreaBudget) FStopped = true;
    return !FStopped;
}

QColor TPlayer::ColorRef(std::uint32_t c) const {
    // A high byte of 1 marks a palette index in the low 16 bits: 0x01000005 is entry 5, or black
    // if the palette has no such entry. Other values hold red in the lowest byte, so 0x000080FF is
    // red 255, green 128, blue 0.
    if ((c >> 24) == 1) {
        std::uint32_t index = c & 0xFFFF;
        if (FState.Palette && index < FState.Palette->size())
            return QColor((*FState.Palette)[index]);
        return Qt::black;
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// ---- Drawing state ---------------------------------------------------------------------

void TPlayer::SaveDC() {
    // Saves beyond the limit are ignored, which bounds the memory that nested states can take.
    if (FSaved.size() >= std::size_t(kMaxSavedStates)) return;
    FSaved.push_back(FState);
}

// A negative number counts back from the latest save, a positive one names a save from 1 upward.
// With three saved, -1 restores the third and keeps two, while 1 restores the first and keeps
// none. Zero or a number beyond the stack changes nothing.
void TPlayer::RestoreDC(int which) {
    std::size_t depth = FSaved.size();
    std::size_t keep; // states that stay saved after the restore
    if (which < 0) {
        // Widened before the sign change, since the negative of the smallest int does not fit in
        // an int.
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
    // The restored state leaves the stack together with those saved after it. Its ClipSerial came
    // back with the copy, so ApplyClip notices a different clip without a call to ChangedClip.
    FSaved.resize(keep);
}

void TPlayer::SetMapMode(int mode) {
    if (mode < kMmText || mode > kMmAnisotropic) return;
    FState.MapMode = mode;
    if (FFrame.WindowsMetafile) return; // the picture's window keeps mapping onto its frame
    const double mx = FFrame.DevicePerMmX, my = FFrame.DevicePerMmY;
    // Sets one millimetre in both spaces: at 4 device pixels per mm, metric(10) draws 100 units as
    // 40 pixels. The minus makes y grow upward, as these modes define it.
    auto metric = [&](double unitsPerMm) {
        FState.WindowExt = QSizeF(unitsPerMm, unitsPerMm);
        FState.ViewportExt = QSizeF(mx, -my);
    };
    switch (mode) {
    case kMmText:
        FState.WindowExt = FState.ViewportExt = QSizeF(1, 1);
        break;
    case kMmLoMetric:
    // Isotropic only starts from these extents; SetWindowExt and SetViewportExt may replace them
    // afterwards.
    case kMmIsotropic:
        metric(10);
        break;
    case kMmHiMetric:
        metric(100);
        break;
    case kMmLoEnglish:
        // An inch is 25.4 mm, so 100 units per inch are about 3.94 per mm.
        metric(100 / 25.4);
        break;
    case kMmHiEnglish:
        metric(1000 / 25.4);
        break;
    case kMmTwips:
        metric(1440 / 25.4);
        break;
    default:
        break; // anisotropic keeps the extents it had
    }
}

void TPlayer::SetWindowExt(QSizeF s) {
    // The mode in force decides, so in an enhanced metafile the mapping mode has to be set before
    // its extents.
    if (ExtentAccepted(s, FFrame.WindowsMetafile, FState.MapMode)) FState.WindowExt = s;
}

void TPlayer::SetViewportExt(QSizeF s) {
    if (ExtentAccepted(s, FFrame.WindowsMetafile, FState.MapMode)) FState.ViewportExt = s;
}

void TPlayer::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    // Going through SetWindowExt applies the same checks, so a scale that makes either side 0
    // leaves both sides unchanged.
    SetWindowExt(QSizeF(FState.WindowExt.width() * xNum / xDenom,
                        FState.WindowExt.height() * yNum / yDenom));
}

void TPlayer::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    SetViewportExt(QSizeF(FState.ViewportExt.width() * xNum / xDenom,
                          FState.ViewportExt.height() * yNum / yDenom));
}

void TPlayer::SetWorldTransform(const QTransform& t) {
    // A transform without an inverse would flatten the picture to a line or a point, so the one in
    // force stays.
    if (!Finite(t) || t.determinant() == 0) return;
    FState.World = t;
}

// Mode 2 applies t before the present transform and mode 3 after it. With a present scale of 2 and
// t a shift by 10, x = 1 becomes 22 in mode 2 and 12 in mode 3. Unknown modes change nothing.
void TPlayer::ModifyWorldTransform(const QTransform& t, int mode) {
    switch (mode) {
    case 1:
        FState.World = QTransform();
        break;
    case 2:
        SetWorldTransform(t * FState.World);
        break;
    case 3:
        SetWorldTransform(FState.World * t);
        break;
    case 4:
        SetWorldTransform(t);
        break;
    default:
        break;
    }
}

// Takes off the window origin, scales, then adds the viewport origin. With extents of 100 and 50
// and origins of 10 and 5, x = 30 becomes 20 * 0.5 + 5 = 15.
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

// Gives the object the lowest free index, which is how Windows metafiles number their objects, or
// returns -1 when the table is full. The search starts at FNextFreeHint, below which no index is
// free: with 0 to 2 in use, deleting 1 lowers the hint to 1, so the next object gets 1 and the one
// after it 3.
int TPlayer::AddObject(TMfObject object) {
    std::uint32_t i = FNextFreeHint;
    while (i < kMaxObjects && FObjects.count(i))
        ++i;
    if (i >= kMaxObjects) return -1;
    FObjects[i] = std::move(object);
    FNextFreeHint = i + 1;
    return int(i);
}

const TMfObject* TPlayer::Object(std::uint32_t index) const {
    auto it = FObjects.find(index);
    return it == FObjects.end() ? nullptr : &it->second;
}

// The kind of the object decides which part of the state is replaced. A region becomes the clip,
// and an empty object changes nothing.
void TPlayer::SelectValue(const TMfObject& object) {
    if (auto* pen = std::get_if<TMfPen>(&object))
        FState.Pen = *pen;
    else if (auto* brush = std::get_if<TMfBrush>(&object))
        FState.Brush = *brush;
    else if (auto* font = std::get_if<TMfFont>(&object))
        FState.Font = *font;
    else if (auto* palette = std::get_if<TMfPalette>(&object))
        FState.Palette = palette->Entries;
    else if (auto* region = std::get_if<TMfRegion>(&object))
        SelectClipLogicalRects(region->Rects, false);
}

void TPlayer::SelectObject(std::uint32_t index) {
    // The high bit marks a stock object only in enhanced metafiles: 0x80000005 selects stock
    // object 5, the null brush.
    if (!FFrame.WindowsMetafile && (index & 0x80000000u)) {
        SelectStockObject(index & 0x7FFFFFFFu);
        return;
    }
    if (const TMfObject* object = Object(index)) SelectValue(*object);
}

void TPlayer::SelectStockObject(std::uint32_t stock) {
    SelectValue(StockObject(stock));
}

void TPlayer::DeleteObject(std::uint32_t index) {
    // Lowering the hint keeps AddObject from passing over the freed index.
    if (FObjects.erase(index) && index < FNextFreeHint) FNextFreeHint = index;
}

// ---- Clipping --------------------------------------------------------------------------

void TPlayer::ChangedClip() {
    // The counter is not part of the saved state, so a serial is not given out twice. After a save
    // at 3, a clip at 4 and a restore to 3, the next clip gets 5 and cannot be taken for the one
    // at 4.
    FState.ClipSerial = ++FClipCounter;
}

QRegion TPlayer::OutputRegion(const QPolygonF& polygon) const {
    // Clipping outside the target changes nothing, and keeps coordinates in int range.
    QRectF limit = FOutputLimit.adjusted(-4, -4, 4, 4);
    QRectF box = polygon.boundingRect();
    if (!std::isfinite(box.left()) || !std::isfinite(box.right()) || !std::isfinite(box.top()) ||
        !std::isfinite(box.bottom()))
        return {};
    // A rectangle turned into a polygon has five points, the last repeating the first. Turned by
    // 90 degrees it still passes this test; at other angles it takes the polygon path below.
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
        // QRect includes its right and bottom pixels, hence the -1: edges at 10.4 and 20.6 cover
        // pixels 10 to 20. Neighbours round their common edge alike, so they neither overlap nor
        // leave a gap.
        QPoint br(int(std::lround(r.right())) - 1, int(std::lround(r.bottom())) - 1);
        return QRegion(QRect(tl, br));
    }
    if (!box.intersects(limit)) return {};
    // Clipped first, because toPolygon rounds to int and far-off coordinates would not fit.
    return QRegion(ClipPolygon(polygon, limit).toPolygon(), Qt::OddEvenFill);
}

QRegion TPlayer::LogicalRectsRegion(const std::vector<QRect>& rects) const {
    QTransform t = LogicalToDevice() * FDeviceToOutput;
    std::vector<QRect> out;
    out.reserve(rects.size());
    QRegion complex;
    for (const QRect& r : rects) {
        // A QRect's right and bottom are the last units inside it, so 1 is added to reach the true
        // edge: 0 to 9 spans 10 units.
        QRectF lr = QRectF(QPointF(r.left(), r.top()), QPointF(r.right() + 1.0, r.bottom() + 1.0))
                        .normalized();
        QRegion part = OutputRegion(t.map(QPolygonF(lr)));
        // Plain rectangles are collected for the pairwise union, which is cheaper than adding them
        // one at a time. Only rotated or skewed parts are added singly.
        if (part.rectCount() == 1)
            out.push_back(part.boundingRect());
        else if (!part.isEmpty())
            complex += part;
    }
    QRegion region = out.empty() ? QRegion() : UniteRects(out, 0, out.size());
    return region | complex;
}

void TPlayer::CombineClip(const QRegion& region, int mode) {
    // Without a clip, the whole output with a margin of 4 stands in for it, so that kRgnDiff and
    // kRgnXor have an area to work on.
    QRegion everything(FOutputLimit.toAlignedRect().adjusted(-4, -4, 4, 4));
    QRegion current = FState.HasClip ? FState.Clip : everything;
    switch (mode) {
    case kRgnAnd:
        current &= region;
        break;
    case kRgnOr:
        current |= region;
        break;
    case kRgnXor:
        current ^= region;
        break;
    case kRgnDiff:
        current -= region;
        break;
    case kRgnCopy:
        current = region;
        break;
    default:
        return;
    }
    // Charged by the size of the result, since repeated combining can break a clip into ever more
    // rectangles. The new clip is stored even when this spends the budget.
    SpendPoints(std::uint64_t(current.rectCount()) * 4);
    FState.Clip = current;
    FState.HasClip = true;
    ChangedClip();
}

void TPlayer::IntersectClipRect(const QRectF& r) {
    // The clip is stored in output coordinates, so later changes of the mapping or world transform
    // do not move it.
    QTransform t = LogicalToDevice() * FDeviceToOutput;
    CombineClip(OutputRegion(t.map(QPolygonF(r.normalized()))), kRgnAnd);
}

void TPlayer::ExcludeClipRect(const QRectF& r) {
    QTransform t = LogicalToDevice() * FDeviceToOutput;
    CombineClip(OutputRegion(t.map(QPolygonF(r.normalized()))), kRgnDiff);
}

void TPlayer::SelectClipDeviceRects(const std::vector<QRectF>& rects, bool none, int mode) {
    if (none) {
        // Without a region only the copy mode has a meaning, to remove the clip. The meta region
        // still applies.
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
        // These rectangles are already in device units, so the world and page transforms are left
        // out.
        QRegion part = OutputRegion(FDeviceToOutput.map(QPolygonF(r.normalized())));
        if (part.rectCount() == 1)
            out.push_back(part.boundingRect());
        else if (!part.isEmpty())
            complex += part;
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
    // Subtracting the mapped origin leaves the pure offset, without the shifts contained in the
    // transform.
    QPointF d = t.map(offset) - t.map(QPointF(0, 0));
    if (!std::isfinite(d.x()) || !std::isfinite(d.y()) || std::abs(d.x()) > 1e6 ||
        std::abs(d.y()) > 1e6)
        return;
    FState.Clip.translate(int(std::lround(d.x())), int(std::lround(d.y())));
    ChangedClip();
}

// Moves the clip into the meta region, which can only shrink through this, and then starts again
// without a clip.
void TPlayer::SetMetaRegion() {
    if (FState.HasClip) {
        FState.Meta = FState.HasMeta ? FState.Meta & FState.Clip : FState.Clip;
        FState.HasMeta = true;
    }
    FState.HasClip = false;
    FState.Clip = QRegion();
    ChangedClip();
}

// Brings the painter's clip up to date before drawing; it needs a painter.
void TPlayer::ApplyClip() {
    if (FAppliedClip == FState.ClipSerial) return;
    // An intersecting clip can only narrow, so the painter first returns to the target clip. This
    // also drops its pen, brush and transform, which must therefore be set after this call.
    FPainter->restore();
    FPainter->save();
    if (FState.HasClip || FState.HasMeta) {
        QRegion r = FState.HasClip && FState.HasMeta ? FState.Clip & FState.Meta
                    : FState.HasClip                 ? FState.Clip
                                                     : FState.Meta;
        // The region is already in output coordinates, and the painter's transform would map it a
        // second time.
        FPainter->resetTransform();
        FPainter->setClipRegion(r, Qt::IntersectClip);
    }
    FAppliedClip = FState.ClipSerial;
}

} // namespace metafile
