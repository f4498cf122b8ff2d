// SPDX-License-Identifier: GPL-2.0-or-later
// Enhanced metafile records of lines, curves, closed shapes, gradients and paths.
#include <uemf.h>

#include "graphics/metafile/EmfRecords.h"

namespace metafile::emf {
namespace {

// Decodes the drawing records for points, arcs, gradients and paths, and passes the result to the
// player, which does the drawing. The larger handlers read counted arrays through bounds checks
// and the player's point budget, and return before drawing anything when a check fails. One
// handler serves several record types, so it looks at the type again to pick the point size and
// the player call. Records with fixed fields are short lambdas in the table that ShapeHandlers
// returns. Path records carry no data here: they only tell the player to begin, end, paint or drop
// its path.
void PlayPoly(const TEmfRecord& r, TPlayer& player) {
    std::vector<QPointF> pts;
    // Enough as a test because this handler is registered only for the five 32-bit types and their
    // five 16-bit twins, which all have higher numbers.
    const bool small = r.Type >= U_EMR_POLYBEZIER16;
    if (!ReadPoints(r, 24, 28, small, player, pts)) return;
    // Maps a 16-bit type to its 32-bit twin, as both blocks list the shapes in the same order.
    // POLYLINE16 is 87, so 87 - 85 + 2 gives 4, POLYLINE.
    switch (small ? r.Type - U_EMR_POLYBEZIER16 + U_EMR_POLYBEZIER : r.Type) {
    case U_EMR_POLYBEZIER:
        player.PolyBezier(pts);
        break;
    case U_EMR_POLYGON:
        player.Polygon(pts);
        break;
    case U_EMR_POLYLINE:
        player.Polyline(pts);
        break;
    case U_EMR_POLYBEZIERTO:
        player.PolyBezierTo(pts);
        break;
    default:
        player.PolylineTo(pts);
        break;
    }
}

// The point size and the shape are separate choices: each of the four types is small or not, and
// closed or open.
void PlayPolyPoly(const TEmfRecord& r, TPlayer& player) {
    std::vector<std::vector<QPointF>> polys;
    const bool small = r.Type == U_EMR_POLYPOLYLINE16 || r.Type == U_EMR_POLYPOLYGON16;
    if (!ReadPolyPoints(r, small, player, polys)) return;
    if (r.Type == U_EMR_POLYPOLYGON || r.Type == U_EMR_POLYPOLYGON16)
        player.PolyPolygon(polys);
    else
        player.PolyPolyline(polys);
}

void PlayPolyDraw(const TEmfRecord& r, TPlayer& player) {
    std::vector<QPointF> pts;
    const bool small = r.Type == U_EMR_POLYDRAW16;
    if (!ReadPoints(r, 24, 28, small, player, pts)) return;
    // One type byte per point follows the points directly. Five 16-bit points end at 28 + 5 * 4 =
    // 48, so their types are bytes 48 to 52.
    const std::size_t typesAt = 28 + pts.size() * (small ? 4 : 8);
    if (!r.B.Has(typesAt, pts.size())) return;
    std::vector<std::uint8_t> types(r.B.Data() + typesAt, r.B.Data() + typesAt + pts.size());
    player.PolyDraw(pts, types);
}

void PlayGradientFill(const TEmfRecord& r, TPlayer& player) {
    const std::uint32_t nv = r.U(24), no = r.U(28), mode = r.U(32);
    // Mode 2 lists triangles by three vertex indexes each; the other modes list rectangles by two
    // opposite corners.
    const std::size_t per = mode == 2 ? 3 : 2;
    // The counts come from the file, so both arrays must fit in the record before anything is
    // allocated by them.
    if (!r.B.HasArray(36, nv, 16)) return;
    const std::size_t objAt = 36 + 16 * std::size_t(nv);
    // The index count is multiplied in 64 bits so that it cannot wrap. The budget comes last, so a
    // record that does not fit spends nothing.
    if (!r.B.HasArray(objAt, std::uint64_t(no) * per, 4) ||
        !player.SpendPoints(std::uint64_t(nv) + no))
        return;
    std::vector<TPlayer::TGradientVertex> v(nv);
    for (std::uint32_t i = 0; i < nv; ++i) {
        const std::size_t at = 36 + 16 * std::size_t(i);
        v[i].Point = r.Point(at);
        // Channels are 16 bits wide and QColor takes 8, so the high byte is kept: 0xFF00 becomes
        // 255. The fourth channel, at offset 14, is not read.
        v[i].Colour = QColor(r.B.LEOrZero<std::uint16_t>(at + 8) >> 8,
                             r.B.LEOrZero<std::uint16_t>(at + 10) >> 8,
                             r.B.LEOrZero<std::uint16_t>(at + 12) >> 8);
    }
    std::vector<std::uint32_t> idx(std::size_t(no) * per);
    for (std::size_t i = 0; i < idx.size(); ++i)
        idx[i] = r.U(objAt + 4 * i);
    player.GradientFill(v, idx, int(mode));
}

} // namespace

// Offsets in the lambdas count from the start of the record, where type and size take the first 8
// bytes. A bounding rectangle therefore sits at 8 to 23, and what follows it starts at 24.
std::vector<TEmfEntry> ShapeHandlers() {
    using R = const TEmfRecord&;
    using P = TPlayer&;
    return {
        {U_EMR_POLYBEZIER, PlayPoly},
        {U_EMR_POLYGON, PlayPoly},
        {U_EMR_POLYLINE, PlayPoly},
        {U_EMR_POLYBEZIERTO, PlayPoly},
        {U_EMR_POLYLINETO, PlayPoly},
        {U_EMR_POLYBEZIER16, PlayPoly},
        {U_EMR_POLYGON16, PlayPoly},
        {U_EMR_POLYLINE16, PlayPoly},
        {U_EMR_POLYBEZIERTO16, PlayPoly},
        {U_EMR_POLYLINETO16, PlayPoly},
        {U_EMR_POLYPOLYLINE, PlayPolyPoly},
        {U_EMR_POLYPOLYGON, PlayPolyPoly},
        {U_EMR_POLYPOLYLINE16, PlayPolyPoly},
        {U_EMR_POLYPOLYGON16, PlayPolyPoly},
        {U_EMR_POLYDRAW, PlayPolyDraw},
        {U_EMR_POLYDRAW16, PlayPolyDraw},
        {U_EMR_SETPIXELV, [](R r, P p) { p.SetPixel(r.Point(8), p.ColorRef(r.U(16))); }},
        {U_EMR_MOVETOEX, [](R r, P p) { p.MoveTo(r.Point(8)); }},
        {U_EMR_LINETO, [](R r, P p) { p.LineTo(r.Point(8)); }},
        {U_EMR_ANGLEARC, [](R r, P p) { p.AngleArc(r.Point(8), r.U(16), r.F(20), r.F(24)); }},
        {U_EMR_ELLIPSE, [](R r, P p) { p.Ellipse(r.Rect(8)); }},
        {U_EMR_RECTANGLE, [](R r, P p) { p.Rectangle(r.Rect(8)); }},
        {U_EMR_ROUNDRECT, [](R r, P p) { p.RoundRect(r.Rect(8), r.Size(24)); }},
        {U_EMR_ARC, [](R r, P p) { p.Arc(r.Rect(8), r.Point(24), r.Point(32)); }},
        {U_EMR_CHORD, [](R r, P p) { p.Chord(r.Rect(8), r.Point(24), r.Point(32)); }},
        {U_EMR_PIE, [](R r, P p) { p.Pie(r.Rect(8), r.Point(24), r.Point(32)); }},
        {U_EMR_ARCTO, [](R r, P p) { p.ArcTo(r.Rect(8), r.Point(24), r.Point(32)); }},
        {U_EMR_GRADIENTFILL, PlayGradientFill},
        // Paths.
        {U_EMR_BEGINPATH, [](R, P p) { p.BeginPath(); }},
        {U_EMR_ENDPATH, [](R, P p) { p.EndPath(); }},
        {U_EMR_CLOSEFIGURE, [](R, P p) { p.CloseFigure(); }},
        {U_EMR_FILLPATH, [](R, P p) { p.FillPath(); }},
        {U_EMR_STROKEANDFILLPATH, [](R, P p) { p.StrokeAndFillPath(); }},
        {U_EMR_STROKEPATH, [](R, P p) { p.StrokePath(); }},
        {U_EMR_FLATTENPATH, [](R, P p) { p.FlattenPath(); }},
        {U_EMR_WIDENPATH, [](R, P p) { p.WidenPath(); }},
        {U_EMR_ABORTPATH, [](R, P p) { p.AbortPath(); }},
    };
}

} // namespace metafile::emf
