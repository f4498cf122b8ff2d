// SPDX-License-Identifier: GPL-2.0-or-later
// Lines, curves, closed shapes and paths of the metafile player.
#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPathStroker>

#include "graphics/metafile/Player.h"

namespace metafile {
namespace {

// Turns drawing records into painter paths and either paints them or stores them. Lines, boxes,
// arcs and curves are built in logical units and mapped to device units by DrawLogicalPath or
// ContinueFigure; while FState.InPath is set the result is added to FState.Path, otherwise it goes
// to DrawDevicePath. FState.CurPos and FState.FigureOpen carry the pen position and the unfinished
// figure from one record to the next. BeginPath starts the recording and EndPath stops it but
// keeps the path, which the fill, stroke and clip methods then consume, while FlattenPath and
// WidenPath replace it in place.
constexpr double kPi = 3.14159265358979323846;

// Brings an angle difference into [-360, 0) for clockwise or (0, 360] otherwise, Qt's positive
// angles being counter-clockwise. A difference of -90 stays -90 clockwise but becomes 270 the
// other way. Zero becomes a full turn, so equal start and end angles give the whole ellipse.
double NormalisedSweep(double sweep, bool clockwise) {
    if (clockwise) {
        while (sweep >= 0)
            sweep -= 360;
        while (sweep < -360)
            sweep += 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
        while (sweep > 360)
            sweep -= 360;
    }
    return sweep;
}

// Adds a figure through the points (two or more) to path, closed or left open.
void AddFigure(QPainterPath& path, const std::vector<QPointF>& pts, bool closed) {
    path.moveTo(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i)
        path.lineTo(pts[i]);
    if (closed) path.closeSubpath();
}

} // namespace

// A shape built in logical units is either added to the path being recorded or drawn.
void TPlayer::DrawLogicalPath(const QPainterPath& path, bool fill, bool stroke, bool closedFigure) {
    QPainterPath device = LogicalToDevice().map(path);
    if (FState.InPath) {
        // The points are charged before the path grows; when the budget refuses them the record is
        // dropped and the recorded path stays as it was.
        if (!SpendPoints(std::uint64_t(path.elementCount()))) return;
        FState.Path.addPath(device);
        // With the flag cleared, a following ...To record starts its own subpath at CurPos instead
        // of being joined to the end of this shape.
        if (closedFigure) FState.FigureOpen = false;
        return;
    }
    DrawDevicePath(device, fill, stroke);
}

// A line or curve drawn on from the current position (the ...To records), in logical units:
// it continues the figure being recorded, or is drawn as an open line.
void TPlayer::ContinueFigure(const QPainterPath& path) {
    const QPainterPath device = LogicalToDevice().map(path);
    if (FState.InPath)
        AppendToPath(device, true);
    else
        DrawDevicePath(device, false, true);
}

// Open figures drawn from the current position continue the figure being recorded.
void TPlayer::AppendToPath(const QPainterPath& device, bool continueFigure) {
    if (!SpendPoints(std::uint64_t(device.elementCount()))) return;
    // connectPath carries on from the last recorded point, so consecutive LineTo calls form one
    // subpath that can be closed and joined as a whole. addPath would begin a new subpath each
    // time.
    if (continueFigure && FState.FigureOpen && !FState.Path.isEmpty())
        FState.Path.connectPath(device);
    else
        FState.Path.addPath(device);
    FState.FigureOpen = true;
}

void TPlayer::MoveTo(QPointF p) {
    FState.CurPos = p;
    // Nothing is added to the path yet: the next ...To record builds its piece from CurPos, and
    // the cleared flag makes that piece a new subpath.
    if (FState.InPath) FState.FigureOpen = false;
}

void TPlayer::LineTo(QPointF p) {
    // The path must take the old position as its start before CurPos moves to p.
    QPainterPath path(FState.CurPos);
    path.lineTo(p);
    FState.CurPos = p;
    ContinueFigure(path);
}

void TPlayer::Polyline(const std::vector<QPointF>& pts) {
    if (pts.size() < 2) return;
    QPainterPath path;
    AddFigure(path, pts, false);
    DrawLogicalPath(path, false, true, true);
}

void TPlayer::PolylineTo(const std::vector<QPointF>& pts) {
    if (pts.empty()) return;
    QPainterPath path(FState.CurPos);
    for (const QPointF& p : pts)
        path.lineTo(p);
    FState.CurPos = pts.back();
    ContinueFigure(path);
}

void TPlayer::Polygon(const std::vector<QPointF>& pts) {
    if (pts.size() < 2) return;
    QPainterPath path;
    AddFigure(path, pts, true);
    DrawLogicalPath(path, true, true, true);
}

// All the polygons go into one path and are filled together, so overlapping ones can cut holes in
// each other, which separate fills could not do. Entries with fewer than two points are skipped.
void TPlayer::PolyPolygon(const std::vector<std::vector<QPointF>>& polygons) {
    QPainterPath path;
    for (const auto& pts : polygons)
        if (pts.size() >= 2) AddFigure(path, pts, true);
    DrawLogicalPath(path, true, true, true);
}

void TPlayer::PolyPolyline(const std::vector<std::vector<QPointF>>& polylines) {
    QPainterPath path;
    for (const auto& pts : polylines)
        if (pts.size() >= 2) AddFigure(path, pts, false);
    DrawLogicalPath(path, false, true, true);
}

void TPlayer::PolyBezier(const std::vector<QPointF>& pts) {
    if (pts.size() < 4) return;
    QPainterPath path(pts[0]);
    // One start point is followed by groups of three. Trailing points that don't fill a group are
    // ignored: with six points, only the first four are used.
    for (std::size_t i = 1; i + 2 < pts.size(); i += 3)
        path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    DrawLogicalPath(path, false, true, true);
}

void TPlayer::PolyBezierTo(const std::vector<QPointF>& pts) {
    if (pts.size() < 3) return;
    QPainterPath path(FState.CurPos);
    std::size_t i = 0;
    for (; i + 2 < pts.size(); i += 3)
        path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    // The loop leaves i just past the last whole group, so this is the end point of the last curve
    // drawn. With five points i is 3 and the position becomes pts[2].
    FState.CurPos = pts[i - 1];
    ContinueFigure(path);
}

void TPlayer::PolyDraw(const std::vector<QPointF>& pts, const std::vector<std::uint8_t>& types) {
    QPainterPath path(FState.CurPos);
    QPointF figureStart = FState.CurPos;
    // The shorter of the two lists sets the limit, so neither is read past its end.
    std::size_t n = std::min(pts.size(), types.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The lowest bit is the close flag, so it is masked off to get the kind: 3 is a line (2)
        // that also closes its figure.
        std::uint8_t kind = types[i] & ~1u;
        if (kind == 6) { // PT_MOVETO
            path.moveTo(pts[i]);
            figureStart = pts[i];
        } else if (kind == 2) { // PT_LINETO
            path.lineTo(pts[i]);
        } else if (kind == 4 && i + 2 < n) { // PT_BEZIERTO takes three points
            path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
            // Moves i to the curve's end point, so the close flag and the new current position
            // below are taken from the third point.
            i += 2;
        } else {
            // An unknown kind or an incomplete curve ends the record; what was built before it is
            // still drawn.
            break;
        }
        if (types[i] & 1) { // PT_CLOSEFIGURE
            path.closeSubpath();
            path.moveTo(figureStart);
        }
        FState.CurPos = pts[i];
    }
    ContinueFigure(path);
}

// GDI leaves out the right and bottom edges of a box; in enhanced metafiles, whose device
// units are pixels, that is one pixel.
static QRectF GdiBox(const QRectF& box, const QTransform& toDevice, bool pixels) {
    QRectF r = box.normalized();
    // A rotated box has no side that is plainly right or bottom on the device, so it is left
    // whole.
    if (!pixels || toDevice.isRotating()) return r;
    double ux = std::abs(toDevice.m11()), uy = std::abs(toDevice.m22());
    // One device pixel is 1/ux logical units: at a scale of 2, a box from 0 to 10 ends at 9.5. A
    // box no more than a pixel wide or high is not shrunk, as it would vanish or turn inside out.
    if (ux > 0 && uy > 0 && r.width() > 1 / ux && r.height() > 1 / uy) {
        // Shrink towards the side that is right and bottom on the device.
        if (toDevice.m11() > 0)
            r.setRight(r.right() - 1 / ux);
        else
            r.setLeft(r.left() + 1 / ux);
        if (toDevice.m22() > 0)
            r.setBottom(r.bottom() - 1 / uy);
        else
            r.setTop(r.top() + 1 / uy);
    }
    return r;
}

void TPlayer::Rectangle(const QRectF& box) {
    QRectF r = GdiBox(box, LogicalToDevice(), !FFrame.WindowsMetafile);
    if ((FState.Pen.Style & 0x0F) == 6 && FState.Pen.Width > 1) { // PS_INSIDEFRAME
        double h = FState.Pen.Width / 2;
        // Insetting by half the pen width puts the outer edge of the stroke on the box: a pen of 4
        // in a box 10 wide leaves a path 6 wide. A box too small for the pen keeps its size.
        if (r.width() > 2 * h && r.height() > 2 * h) r.adjust(h, h, -h, -h);
    }
    QPainterPath path;
    path.addRect(r);
    DrawLogicalPath(path, true, true, true);
}

void TPlayer::RoundRect(const QRectF& box, QSizeF corner) {
    QRectF r = GdiBox(box, LogicalToDevice(), !FFrame.WindowsMetafile);
    QPainterPath path;
    // The corner size is the full width and height of the corner ellipse, while Qt takes radii,
    // hence the halves.
    path.addRoundedRect(r, std::abs(corner.width()) / 2, std::abs(corner.height()) / 2,
                        Qt::AbsoluteSize);
    DrawLogicalPath(path, true, true, true);
}

void TPlayer::Ellipse(const QRectF& box) {
    QRectF r = GdiBox(box, LogicalToDevice(), !FFrame.WindowsMetafile);
    QPainterPath path;
    path.addEllipse(r);
    DrawLogicalPath(path, true, true, true);
}

// kind: 0 arc, 1 chord, 2 pie, 3 arc joined from the current position.
QPainterPath TPlayer::ArcPath(const QRectF& box, QPointF start, QPointF end, int kind) const {
    QRectF b = GdiBox(box, LogicalToDevice(), !FFrame.WindowsMetafile);
    QPointF c = b.center();
    double rx = b.width() / 2, ry = b.height() / 2;
    QPainterPath path;
    // Written as negations so that NaN radii are turned away too; callers get an empty path.
    if (!(rx > 0) || !(ry > 0)) return path;
    // Radial points give angles on the ellipse's own parametrisation, as Qt takes them.
    double a0 = std::atan2(-(start.y() - c.y()) / ry, (start.x() - c.x()) / rx) * 180 / kPi;
    // Negating y suits Qt's angles, which grow counter-clockwise with y pointing down. In a box 20
    // by 10 at the origin, a point at (10, 0) gives atan2(1, 0), or 90 degrees, the top of the
    // ellipse.
    double a1 = std::atan2(-(end.y() - c.y()) / ry, (end.x() - c.x()) / rx) * 180 / kPi;
    // The direction is the one seen on the device: a mirroring mapping reverses it.
    bool clockwise = FState.Clockwise != (LogicalToDevice().determinant() < 0);
    double sweep = NormalisedSweep(a1 - a0, clockwise);
    if (kind == 2) {
        path.moveTo(c);
        // Starting from the centre, arcTo itself adds the radius to the arc's start; closing the
        // subpath adds the other one.
        path.arcTo(b, a0, sweep);
        path.closeSubpath();
        return path;
    }
    if (kind == 3) {
        path.moveTo(FState.CurPos);
        // A scratch path finds the point where the arc starts, so that the real path can reach it
        // with a line instead of a move.
        QPainterPath arc;
        arc.arcMoveTo(b, a0);
        path.lineTo(arc.currentPosition());
    } else {
        path.arcMoveTo(b, a0);
    }
    path.arcTo(b, a0, sweep);
    if (kind == 1) path.closeSubpath();
    return path;
}

void TPlayer::Arc(const QRectF& box, QPointF start, QPointF end) {
    DrawLogicalPath(ArcPath(box, start, end, 0), false, true, true);
}

void TPlayer::ArcTo(const QRectF& box, QPointF start, QPointF end) {
    QPainterPath path = ArcPath(box, start, end, 3);
    // A degenerate box leaves both the current position and the recorded figure untouched.
    if (path.isEmpty()) return;
    FState.CurPos = path.currentPosition();
    ContinueFigure(path);
}

void TPlayer::Chord(const QRectF& box, QPointF start, QPointF end) {
    DrawLogicalPath(ArcPath(box, start, end, 1), true, true, true);
}

void TPlayer::Pie(const QRectF& box, QPointF start, QPointF end) {
    DrawLogicalPath(ArcPath(box, start, end, 2), true, true, true);
}

void TPlayer::AngleArc(QPointF c, double radius, double startDeg, double sweepDeg) {
    if (!std::isfinite(radius) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg)) return;
    radius = std::abs(radius);
    // Keeps the sign but bounds the sweep below 3600 degrees either way, so a huge value cannot
    // make arcTo add curve segments without end.
    sweepDeg = std::fmod(sweepDeg, 3600.0);
    QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(FState.CurPos);
    QPainterPath arc;
    arc.arcMoveTo(box, startDeg);
    path.lineTo(arc.currentPosition());
    path.arcTo(box, startDeg, sweepDeg);
    FState.CurPos = path.currentPosition();
    ContinueFigure(path);
}

void TPlayer::SetPixel(QPointF p, QColor colour) {
    // The pixel is a square of one device unit, whatever the logical scale, and is then mapped to
    // the output. InPath is not consulted, so it is painted even during a recording.
    QPointF d = LogicalToDevice().map(p);
    QRectF out = FDeviceToOutput.mapRect(QRectF(d, QSizeF(1, 1)));
    if (!SpendPoints(4) || !PrepareDraw(out)) return;
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The rectangle is already in output coordinates, so a transform left on the painter would map
    // it twice.
    FPainter->resetTransform();
    FPainter->fillRect(out, colour);
}

// ---- Paths -----------------------------------------------------------------------------

void TPlayer::BeginPath() {
    FState.InPath = true;
    FState.FigureOpen = false;
    FState.Path = QPainterPath();
}

void TPlayer::EndPath() {
    // Only the recording stops; FState.Path stays for the methods that use it afterwards.
    FState.InPath = false;
}

void TPlayer::CloseFigure() {
    if (!FState.InPath) return;
    FState.Path.closeSubpath();
    FState.FigureOpen = false;
}

void TPlayer::AbortPath() {
    FState.InPath = false;
    FState.Path = QPainterPath();
}

void TPlayer::FillPath() {
    // The copy has to come first, since AbortPath empties FState.Path. The path is already in
    // device units, so changes to the mapping since it was recorded do not affect it.
    QPainterPath path = FState.Path;
    AbortPath();
    DrawDevicePath(path, true, false);
}

void TPlayer::StrokePath() {
    QPainterPath path = FState.Path;
    AbortPath();
    DrawDevicePath(path, false, true);
}

void TPlayer::StrokeAndFillPath() {
    QPainterPath path = FState.Path;
    AbortPath();
    DrawDevicePath(path, true, true);
}

void TPlayer::FlattenPath() {
    QPainterPath flat;
    for (const QPolygonF& polygon : FState.Path.toSubpathPolygons())
        flat.addPolygon(polygon);
    FState.Path = flat;
}

void TPlayer::WidenPath() {
    if (FState.Path.isEmpty() || FState.Pen.IsNull()) return;
    QPainterPathStroker stroker;
    double width = OutputPenWidth();
    if (width > 64) width = std::min(width, CoveringPenWidth(FState.Path));
    // The pen width is in output units but the path is in device units: a width of 6 at a device
    // scale of 2 gives a stroke 3 wide.
    stroker.setWidth(width / FDeviceScale);
    FState.Path = stroker.createStroke(FState.Path);
}

void TPlayer::SelectClipPath(int mode) {
    QPainterPath path = FState.Path;
    // The path is used up even when one of the checks below returns early and leaves the clip as
    // it was.
    AbortPath();
    if (path.isEmpty()) return;
    if (!SpendPoints(std::uint64_t(path.elementCount()))) return;
    // The fill mode in force now, not the one at recording time, decides which overlaps belong to
    // the clip.
    path.setFillRule(FState.PolyFillMode == kWinding ? Qt::WindingFill : Qt::OddEvenFill);
    QPolygonF polygon = FDeviceToOutput.map(path).toFillPolygon();
    QRectF box = polygon.boundingRect();
    if (!std::isfinite(box.width()) || !std::isfinite(box.height())) return;
    // toPolygon rounds to integers, so far-off coordinates are cut back first. The margin of 4
    // keeps the cut edges outside the output area.
    QRectF limit = FOutputLimit.adjusted(-4, -4, 4, 4);
    if (!limit.contains(box)) polygon = ClipPolygon(polygon, limit);
    CombineClip(QRegion(polygon.toPolygon(), path.fillRule()), mode);
}

} // namespace metafile
