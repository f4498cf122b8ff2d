// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/WmfPlayback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <uwmf.h>

#include "core/AnsiText.h"
#include "graphics/Bitmap.h"
#include "graphics/Graphic.h"
#include "graphics/metafile/Dib.h"
#include "graphics/metafile/Limits.h"
#include "graphics/metafile/SymbolFont.h"

namespace metafile {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kRecordHeader = 6; // size in 16-bit words (32 bits), function (16 bits)

std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) return 0;
    long double v = static_cast<long double>(a) * b / c;
    return static_cast<std::int64_t>(v < 0 ? v - 0.5L : v + 0.5L);
}

std::uint32_t ColorRefOf(const U_COLORREF& c) {
    return std::uint32_t(c.Red) | (std::uint32_t(c.Green) << 8) | (std::uint32_t(c.Blue) << 16) |
           (std::uint32_t(c.Reserved) << 24);
}

QPointF Pt(const U_POINT16& p) { return QPointF(p.x, p.y); }
QSizeF Sz(const U_POINT16& p) { return QSizeF(p.x, p.y); }
QRectF Box(const U_RECT16& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

// One record: its bytes, header included, with bounded reads of its 16-bit parameters.
struct TRecord {
    TBytes B;
    const char* C() const { return reinterpret_cast<const char*>(B.Data()); }
    std::int16_t S(std::size_t off) const { return B.At<std::int16_t>(off); }
    std::uint16_t U16(std::size_t off) const { return B.At<std::uint16_t>(off); }
    std::uint32_t U32(std::size_t off) const { return B.At<std::uint32_t>(off); }
};

// Size in bytes of the record at offset, 0 when it is not framed soundly.
std::size_t Framed(TBytes data, std::size_t offset) {
    if (offset > data.Size() || data.Size() - offset < kRecordHeader) return 0;
    std::uint64_t words = data.At<std::uint32_t>(offset);
    if (words < 3 || words * 2 > data.Size() - offset) return 0;
    const char* rec = reinterpret_cast<const char*>(data.Data() + offset);
    std::size_t size = U_WMRRECSAFE_get(rec, reinterpret_cast<const char*>(data.Data() + data.Size()));
    return size == words * 2 ? size : 0;
}

std::vector<QPointF> Points(TBytes b, std::uint32_t count, TPlayer& player) {
    std::vector<QPointF> pts;
    if (!b.HasArray(0, count, 4) || !player.SpendPoints(count)) return pts;
    pts.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        pts[i] = QPointF(b.At<std::int16_t>(4 * std::size_t(i)), b.At<std::int16_t>(4 * std::size_t(i) + 2));
    return pts;
}

QString Text8(TBytes b, std::size_t length, const TMfFont& font) {
    if (!b.Has(0, length)) return {};
    std::string bytes(reinterpret_cast<const char*>(b.Data()), length);
    if (IsSymbolFace(font.Face)) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return QString::fromStdString(AnsiToUtf8(bytes));
}

TMfObject Font(const TRecord& r) {
    // height, width, escapement, orientation, weight, six flag bytes, pitch, the face name
    TBytes f = r.B.Slice(6, r.B.Size() - std::min<std::size_t>(6, r.B.Size()));
    if (!f.Has(0, 18)) return std::monostate{};
    TMfFont font;
    font.Height = f.At<std::int16_t>(0);
    font.Width = f.At<std::int16_t>(2);
    font.Escapement = f.At<std::int16_t>(4);
    font.Weight = f.At<std::int16_t>(8);
    font.Italic = f.Data()[10] != 0;
    font.Underline = f.Data()[11] != 0;
    font.StrikeOut = f.Data()[12] != 0;
    font.CharSet = f.Data()[13];
    font.PitchAndFamily = f.Data()[17];
    std::string face;
    for (std::size_t i = 18; i < f.Size() && i < 18 + 32 && f.Data()[i]; ++i) face += char(f.Data()[i]);
    font.Face = QString::fromStdString(AnsiToUtf8(face));
    return font;
}

TMfObject Pen(const TRecord& r, TPlayer& player) {
    U_PEN pen{};
    if (!U_WMRCREATEPENINDIRECT_get(r.C(), &pen)) return std::monostate{};
    TMfPen p;
    p.Style = pen.Style;
    p.Width = std::abs(double(std::int16_t(pen.Widthw[0])));
    p.Color = player.ColorRef(ColorRefOf(pen.Color));
    return p;
}

TMfObject Brush(const TRecord& r, TPlayer& player) {
    // style, colour, hatch
    TMfBrush brush;
    std::uint16_t style = r.U16(6);
    brush.Color = player.ColorRef(r.U32(8));
    if (style == 1) brush.Kind = TMfBrushKind::Null;
    else if (style == 2) {
        brush.Kind = TMfBrushKind::Hatched;
        brush.Hatch = r.U16(12);
        if (brush.Hatch > 5) brush.Kind = TMfBrushKind::Solid;
    }
    return brush;
}

TMfBrush PatternBrush(const QImage& image) {
    TMfBrush b;
    if (image.isNull()) return b;
    b.Kind = TMfBrushKind::Pattern;
    b.Pattern = image;
    return b;
}

QImage PackedDib(TBytes dib, bool palColors, TPlayer& player) {
    TDibOptions options;
    options.PaletteIndexes = palColors;
    options.LogicalPalette = player.State().Palette.get();
    return DecodePackedDib(dib, options, player.PixelBudget());
}

TMfObject Region(const TRecord& r, TPlayer& player) {
    TBytes g = r.B.Slice(6, r.B.Size() - std::min<std::size_t>(6, r.B.Size()));
    if (!g.Has(0, 22)) return std::monostate{};
    TMfRegion region;
    int scans = g.At<std::int16_t>(10);
    QRect bounds(QPoint(g.At<std::int16_t>(14), g.At<std::int16_t>(16)),
                 QPoint(g.At<std::int16_t>(18) - 1, g.At<std::int16_t>(20) - 1));
    // Scans: count, top, bottom, count/2 pairs of left and right, count again.
    std::size_t at = 22;
    for (int s = 0; s < scans && g.Has(at, 6); ++s) {
        std::uint16_t count = g.At<std::uint16_t>(at);
        int top = g.At<std::int16_t>(at + 2), bottom = g.At<std::int16_t>(at + 4);
        if (!g.HasArray(at + 6, count, 2) || !player.SpendPoints(count)) break;
        for (std::uint16_t i = 0; i + 1 < count; i += 2) {
            int left = g.At<std::int16_t>(at + 6 + 2 * std::size_t(i));
            int right = g.At<std::int16_t>(at + 8 + 2 * std::size_t(i));
            if (right > left && bottom > top) region.Rects.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
        at += 6 + 2 * std::size_t(count) + 2;
    }
    if (region.Rects.empty() && bounds.isValid()) region.Rects.push_back(bounds);
    return region;
}

const TMfRegion* RegionObject(TPlayer& player, std::uint16_t index) {
    const TMfObject* o = player.Object(index);
    return o ? std::get_if<TMfRegion>(o) : nullptr;
}

const TMfBrush* BrushObject(TPlayer& player, std::uint16_t index) {
    const TMfObject* o = player.Object(index);
    return o ? std::get_if<TMfBrush>(o) : nullptr;
}

// StretchDIBits counts source rows from the bottom of a bottom-up bitmap.
QRectF DibSource(TBytes info, QPointF src, QSizeF size, const QImage& image) {
    std::int32_t height = info.At<std::uint32_t>(0) == 12 ? info.At<std::uint16_t>(6) : info.At<std::int32_t>(8);
    QRectF s(src, size);
    if (height > 0) s.moveTop(image.height() - src.y() - size.height());
    return s;
}

// The bytes a record needs before libUEMF reads its fixed fields (its own size checks do
// not cover the variable parts, which are read here with bounds checks instead).
std::size_t MinimumSize(std::uint8_t function) {
    switch (function) {
    case U_WMR_SETBKCOLOR: return U_SIZE_WMRSETBKCOLOR;
    case U_WMR_SETTEXTCOLOR: return U_SIZE_WMRSETTEXTCOLOR;
    case U_WMR_SETBKMODE: case U_WMR_SETMAPMODE: case U_WMR_SETROP2: case U_WMR_SETPOLYFILLMODE:
    case U_WMR_SETSTRETCHBLTMODE: case U_WMR_SETTEXTCHAREXTRA: case U_WMR_SETTEXTALIGN:
    case U_WMR_RESTOREDC: case U_WMR_INVERTREGION: case U_WMR_PAINTREGION: case U_WMR_SELECTCLIPREGION:
    case U_WMR_SELECTOBJECT: case U_WMR_SELECTPALETTE: case U_WMR_DELETEOBJECT:
        return 8;
    case U_WMR_SETWINDOWORG: case U_WMR_SETWINDOWEXT: case U_WMR_SETVIEWPORTORG: case U_WMR_SETVIEWPORTEXT:
    case U_WMR_OFFSETWINDOWORG: case U_WMR_OFFSETVIEWPORTORG: case U_WMR_LINETO: case U_WMR_MOVETO:
    case U_WMR_OFFSETCLIPRGN: case U_WMR_FILLREGION:
        return 10;
    case U_WMR_SCALEWINDOWEXT: case U_WMR_SCALEVIEWPORTEXT: case U_WMR_EXCLUDECLIPRECT:
    case U_WMR_INTERSECTCLIPRECT: case U_WMR_ELLIPSE: case U_WMR_RECTANGLE: case U_WMR_SETPIXEL:
    case U_WMR_FRAMEREGION: case U_WMR_CREATEBRUSHINDIRECT:
        return 14;
    case U_WMR_CREATEPENINDIRECT: return U_SIZE_WMRCREATEPENINDIRECT;
    case U_WMR_ROUNDRECT: case U_WMR_PATBLT: return 18;
    case U_WMR_ARC: case U_WMR_PIE: case U_WMR_CHORD: return 22;
    default: return kRecordHeader;
    }
}

void PlayRecord(const TRecord& r, std::uint8_t function, TPlayer& player) {
    if (r.B.Size() < MinimumSize(function)) return;
    U_COLORREF colour{};
    U_POINT16 a{}, b{};
    U_RECT16 rect{};
    uint16_t mode = 0;
    int16_t s16 = 0, t16 = 0;
    uint32_t rop = 0;
    TDcState& st = player.State();
    switch (function) {
    case U_WMR_SETBKCOLOR:
        if (U_WMRSETBKCOLOR_get(r.C(), &colour)) st.BkColor = player.ColorRef(ColorRefOf(colour));
        break;
    case U_WMR_SETTEXTCOLOR:
        if (U_WMRSETTEXTCOLOR_get(r.C(), &colour)) st.TextColor = player.ColorRef(ColorRefOf(colour));
        break;
    case U_WMR_SETBKMODE:
        if (U_WMRSETBKMODE_get(r.C(), &mode)) st.BkMode = mode == 1 ? kBkTransparent : kBkOpaque;
        break;
    case U_WMR_SETMAPMODE:
        if (U_WMRSETMAPMODE_get(r.C(), &mode)) player.SetMapMode(mode);
        break;
    case U_WMR_SETROP2:
        if (U_WMRSETROP2_get(r.C(), &mode)) st.Rop2 = mode;
        break;
    case U_WMR_SETPOLYFILLMODE:
        if (U_WMRSETPOLYFILLMODE_get(r.C(), &mode)) st.PolyFillMode = mode == 2 ? kWinding : kAlternate;
        break;
    case U_WMR_SETSTRETCHBLTMODE:
        if (U_WMRSETSTRETCHBLTMODE_get(r.C(), &mode)) st.StretchMode = mode;
        break;
    case U_WMR_SETTEXTCHAREXTRA:
        if (U_WMRSETTEXTCHAREXTRA_get(r.C(), &mode)) st.TextCharExtra = std::int16_t(mode);
        break;
    case U_WMR_SETTEXTALIGN:
        if (U_WMRSETTEXTALIGN_get(r.C(), &mode)) st.TextAlign = mode;
        break;
    case U_WMR_SETWINDOWORG:
        if (U_WMRSETWINDOWORG_get(r.C(), &a)) player.SetWindowOrg(Pt(a));
        break;
    case U_WMR_SETWINDOWEXT:
        if (U_WMRSETWINDOWEXT_get(r.C(), &a)) player.SetWindowExt(Sz(a));
        break;
    case U_WMR_SETVIEWPORTORG:
        if (U_WMRSETVIEWPORTORG_get(r.C(), &a)) player.SetViewportOrg(Pt(a));
        break;
    case U_WMR_SETVIEWPORTEXT:
        if (U_WMRSETVIEWPORTEXT_get(r.C(), &a)) player.SetViewportExt(Sz(a));
        break;
    case U_WMR_OFFSETWINDOWORG:
        if (U_WMROFFSETWINDOWORG_get(r.C(), &a)) player.OffsetWindowOrg(Pt(a));
        break;
    case U_WMR_OFFSETVIEWPORTORG:
        if (U_WMROFFSETVIEWPORTORG_get(r.C(), &a)) player.OffsetViewportOrg(Pt(a));
        break;
    case U_WMR_SCALEWINDOWEXT:
        if (U_WMRSCALEWINDOWEXT_get(r.C(), &a, &b)) player.ScaleWindowExt(b.x, a.x, b.y, a.y);
        break;
    case U_WMR_SCALEVIEWPORTEXT:
        if (U_WMRSCALEVIEWPORTEXT_get(r.C(), &a, &b)) player.ScaleViewportExt(b.x, a.x, b.y, a.y);
        break;
    case U_WMR_LINETO:
        if (U_WMRLINETO_get(r.C(), &a)) player.LineTo(Pt(a));
        break;
    case U_WMR_MOVETO:
        if (U_WMRMOVETO_get(r.C(), &a)) player.MoveTo(Pt(a));
        break;
    case U_WMR_EXCLUDECLIPRECT:
        if (U_WMREXCLUDECLIPRECT_get(r.C(), &rect)) player.ExcludeClipRect(Box(rect));
        break;
    case U_WMR_INTERSECTCLIPRECT:
        if (U_WMRINTERSECTCLIPRECT_get(r.C(), &rect)) player.IntersectClipRect(Box(rect));
        break;
    case U_WMR_ARC:
        if (U_WMRARC_get(r.C(), &a, &b, &rect)) player.Arc(Box(rect), Pt(a), Pt(b));
        break;
    case U_WMR_PIE:
        if (U_WMRPIE_get(r.C(), &a, &b, &rect)) player.Pie(Box(rect), Pt(a), Pt(b));
        break;
    case U_WMR_CHORD:
        if (U_WMRCHORD_get(r.C(), &a, &b, &rect)) player.Chord(Box(rect), Pt(a), Pt(b));
        break;
    case U_WMR_ELLIPSE:
        if (U_WMRELLIPSE_get(r.C(), &rect)) player.Ellipse(Box(rect));
        break;
    case U_WMR_RECTANGLE:
        if (U_WMRRECTANGLE_get(r.C(), &rect)) player.Rectangle(Box(rect));
        break;
    case U_WMR_ROUNDRECT:
        if (U_WMRROUNDRECT_get(r.C(), &s16, &t16, &rect)) player.RoundRect(Box(rect), QSizeF(s16, t16));
        break;
    case U_WMR_PATBLT:
        if (U_WMRPATBLT_get(r.C(), &a, &b, &rop)) player.PatBlt(QRectF(Pt(a), Sz(b)), rop);
        break;
    case U_WMR_SAVEDC: player.SaveDC(); break;
    case U_WMR_RESTOREDC:
        if (U_WMRRESTOREDC_get(r.C(), &s16)) player.RestoreDC(s16);
        break;
    case U_WMR_SETPIXEL:
        if (U_WMRSETPIXEL_get(r.C(), &colour, &a)) player.SetPixel(Pt(a), player.ColorRef(ColorRefOf(colour)));
        break;
    case U_WMR_OFFSETCLIPRGN:
        if (U_WMROFFSETCLIPRGN_get(r.C(), &a)) player.OffsetClip(Pt(a));
        break;
    case U_WMR_TEXTOUT: {
        // count, the characters (padded to 16 bits), y, x
        int length = r.S(6);
        std::size_t padded = (std::size_t(std::max(length, 0)) + 1) & ~std::size_t(1);
        if (length <= 0 || !r.B.Has(8, padded + 4)) break;
        TTextRun run;
        run.Reference = QPointF(r.S(8 + padded + 2), r.S(8 + padded));
        run.Text = Text8(r.B.Slice(8, std::size_t(length)), std::size_t(length), st.Font);
        player.TextOut(run);
        break;
    }
    case U_WMR_EXTTEXTOUT: {
        // y, x, count, options, [rectangle], the characters (padded), [advances]
        if (!r.B.Has(6, 8)) break;
        int length = r.S(10);
        std::uint16_t options = r.U16(12);
        if (length < 0) break;
        TTextRun run;
        run.Reference = QPointF(r.S(8), r.S(6));
        run.Options = options;
        std::size_t at = 14;
        if (options & (kEtoOpaque | kEtoClipped)) {
            if (!r.B.Has(at, 8)) break;
            run.HasRect = true;
            run.Rect = QRectF(QPointF(r.S(at), r.S(at + 2)), QPointF(r.S(at + 4), r.S(at + 6)));
            at += 8;
        }
        if (!r.B.Has(at, std::size_t(length))) break;
        if (length > 0) run.Text = Text8(r.B.Slice(at, std::size_t(length)), std::size_t(length), st.Font);
        at += (std::size_t(length) + 1) & ~std::size_t(1);
        if (r.B.HasArray(at, std::size_t(length), 2)) {
            run.Dx.resize(std::size_t(length));
            for (int i = 0; i < length; ++i) run.Dx[std::size_t(i)] = r.S(at + 2 * std::size_t(i));
        }
        player.TextOut(run);
        break;
    }
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE: {
        // count, then x, y pairs
        if (!r.B.Has(6, 2)) break;
        std::uint16_t n = r.U16(6);
        std::vector<QPointF> pts = Points(r.B.Slice(8, r.B.Size() - 8), n, player);
        if (pts.size() != n) break;
        if (function == U_WMR_POLYGON) player.Polygon(pts);
        else player.Polyline(pts);
        break;
    }
    case U_WMR_POLYPOLYGON: {
        // polygon count, each polygon's point count, then all points
        if (!r.B.Has(6, 2)) break;
        std::uint16_t polys = r.U16(6);
        if (!r.B.HasArray(8, polys, 2)) break;
        std::size_t at = 8 + 2 * std::size_t(polys);
        std::vector<std::vector<QPointF>> all;
        for (std::uint16_t i = 0; i < polys; ++i) {
            std::uint16_t n = r.U16(8 + 2 * std::size_t(i));
            std::vector<QPointF> pts = Points(r.B.Slice(at, r.B.Size() - std::min(at, r.B.Size())), n, player);
            if (pts.size() != n) return;
            at += 4 * std::size_t(n);
            all.push_back(std::move(pts));
        }
        player.PolyPolygon(all);
        break;
    }
    case U_WMR_FILLREGION: {
        uint16_t region = 0, brush = 0;
        if (!U_WMRFILLREGION_get(r.C(), &region, &brush)) break;
        const TMfRegion* g = RegionObject(player, region);
        const TMfBrush* br = BrushObject(player, brush);
        if (g && br) player.FillRegion(g->Rects, *br);
        break;
    }
    case U_WMR_FRAMEREGION: {
        uint16_t region = 0, brush = 0;
        if (!U_WMRFRAMEREGION_get(r.C(), &region, &brush, &s16, &t16)) break;
        const TMfRegion* g = RegionObject(player, region);
        const TMfBrush* br = BrushObject(player, brush);
        if (g && br) player.FrameRegion(g->Rects, *br, QSizeF(t16, s16));
        break;
    }
    case U_WMR_INVERTREGION:
        if (U_WMRINVERTREGION_get(r.C(), &mode))
            if (const TMfRegion* g = RegionObject(player, mode)) player.InvertRegion(g->Rects);
        break;
    case U_WMR_PAINTREGION:
        if (U_WMRPAINTREGION_get(r.C(), &mode))
            if (const TMfRegion* g = RegionObject(player, mode)) {
                TMfBrush brush = st.Brush;
                player.FillRegion(g->Rects, brush);
            }
        break;
    case U_WMR_SELECTCLIPREGION:
        if (U_WMRSELECTCLIPREGION_get(r.C(), &mode)) {
            const TMfRegion* g = RegionObject(player, mode);
            if (g) player.SelectClipLogicalRects(g->Rects, false);
            else player.SelectClipLogicalRects({}, true); // no region: clipping ends
        }
        break;
    case U_WMR_SELECTOBJECT:
    case U_WMR_SELECTPALETTE:
        if (U_WMRSELECTOBJECT_get(r.C(), &mode)) player.SelectObject(mode);
        break;
    case U_WMR_DELETEOBJECT:
        if (U_WMRDELETEOBJECT_get(r.C(), &mode)) player.DeleteObject(mode);
        break;
    case U_WMR_CREATEPENINDIRECT: player.AddObject(Pen(r, player)); break;
    case U_WMR_CREATEBRUSHINDIRECT: player.AddObject(Brush(r, player)); break;
    case U_WMR_CREATEFONTINDIRECT: player.AddObject(Font(r)); break;
    case U_WMR_CREATEREGION: player.AddObject(Region(r, player)); break;
    case U_WMR_CREATEPALETTE: {
        // version, count, entries of red, green, blue, flags
        auto entries = std::make_shared<std::vector<QRgb>>();
        std::uint16_t n = r.U16(8);
        if (r.B.Has(6, 4) && n <= kMaxPaletteEntries && r.B.HasArray(10, n, 4) && player.SpendPoints(n))
            for (std::uint16_t i = 0; i < n; ++i) {
                const std::uint8_t* e = r.B.Data() + 10 + 4 * std::size_t(i);
                entries->push_back(qRgb(e[0], e[1], e[2]));
            }
        player.AddObject(TMfPalette{entries});
        break;
    }
    case U_WMR_CREATEPATTERNBRUSH: {
        // a BITMAP16 header, 18 reserved bytes, then the pattern's bits
        TMfObject object = std::monostate{};
        if (r.B.Has(6, 28)) {
            std::vector<std::uint8_t> bytes(r.B.Data() + 6, r.B.Data() + 16);
            bytes.insert(bytes.end(), r.B.Data() + 34, r.B.Data() + r.B.Size());
            object = PatternBrush(DecodeBitmap16(TBytes(bytes.data(), bytes.size()), player.PixelBudget()));
        }
        player.AddObject(object);
        break;
    }
    case U_WMR_DIBCREATEPATTERNBRUSH: {
        // style, colour usage, then a packed bitmap; BS_PATTERN (3) takes its colours from
        // the bitmap whatever the usage says (a few writers put an old BITMAP16 there)
        TMfObject object = std::monostate{};
        if (r.B.Has(6, 4)) {
            TBytes bitmap = r.B.Slice(10, r.B.Size() - std::min<std::size_t>(10, r.B.Size()));
            const bool pattern = r.U16(6) == 3;
            QImage image = PackedDib(bitmap, !pattern && r.U16(8) == 1, player);
            if (image.isNull() && pattern) image = DecodeBitmap16(bitmap, player.PixelBudget());
            object = PatternBrush(image);
        }
        player.AddObject(object);
        break;
    }
    case U_WMR_BITBLT:
    case U_WMR_STRETCHBLT:
    case U_WMR_DIBBITBLT:
    case U_WMR_DIBSTRETCHBLT: {
        // rop, [source size,] source y, x, [reserved,] size, destination y, x, [bitmap]:
        // without a bitmap the record is a word longer than its function's parameter count
        bool stretch = function == U_WMR_STRETCHBLT || function == U_WMR_DIBSTRETCHBLT;
        bool dib = function == U_WMR_DIBBITBLT || function == U_WMR_DIBSTRETCHBLT;
        std::size_t params = stretch ? 20 : 16; // bytes after the operation
        bool bitmap = r.B.Size() > 6 + params + 2;
        std::size_t at = bitmap ? 10 : 12;
        if (!r.B.Has(6, 4) || !r.B.Has(at, params - 4)) break;
        std::uint32_t rop = r.U32(6);
        QSizeF srcSize;
        if (stretch) {
            srcSize = QSizeF(r.S(at + 2), r.S(at));
            at += 4;
        }
        QPointF src(r.S(at + 2), r.S(at));
        QSizeF size(r.S(at + 6), r.S(at + 4));
        QPointF dest(r.S(at + 10), r.S(at + 8));
        if (!stretch) srcSize = size;
        if (!bitmap) {
            player.PatBlt(QRectF(dest, size), rop);
            break;
        }
        TBytes bits = r.B.Slice(at + 12, r.B.Size() - (at + 12));
        QImage image = dib ? PackedDib(bits, false, player) : DecodeBitmap16(bits, player.PixelBudget());
        player.Blit(image, QRectF(src, srcSize), dest, size, rop);
        break;
    }
    case U_WMR_STRETCHDIB: {
        // rop, colour usage, source height, width, y, x, destination height, width, y, x, bitmap
        if (!r.B.Has(6, 22)) break;
        TBytes bits = r.B.Slice(28, r.B.Size() - 28);
        QImage image = PackedDib(bits, r.U16(10) == 1, player);
        if (image.isNull()) break;
        QPointF src(r.S(18), r.S(16));
        QSizeF srcSize(r.S(14), r.S(12));
        player.Blit(image, DibSource(bits, src, srcSize, image), QPointF(r.S(26), r.S(24)), QSizeF(r.S(22), r.S(20)),
             r.U32(6));
        break;
    }
    case U_WMR_SETDIBTODEV: {
        // colour usage, scan count, start scan, source y, x, height, width, destination y, x, bitmap
        if (!r.B.Has(6, 18)) break;
        TBytes bits = r.B.Slice(24, r.B.Size() - 24);
        QImage image = PackedDib(bits, r.U16(6) == 1, player);
        if (image.isNull()) break;
        QSizeF size(r.S(18), r.S(16));
        // Pixels land one to one on logical units: the device of a picture is its window.
        player.Blit(image, DibSource(bits, QPointF(r.S(14), r.S(12)), size, image), QPointF(r.S(22), r.S(20)), size,
             0x00CC0020u);
        break;
    }
    default: break;
    }
}

bool Known(std::uint8_t function) {
    switch (function) {
    case U_WMR_EOF: case U_WMR_ESCAPE: case U_WMR_SETRELABS: case U_WMR_SETTEXTJUSTIFICATION:
    case U_WMR_FLOODFILL: case U_WMR_EXTFLOODFILL: case U_WMR_SETMAPPERFLAGS: case U_WMR_REALIZEPALETTE:
    case U_WMR_ANIMATEPALETTE: case U_WMR_SETPALENTRIES: case U_WMR_RESIZEPALETTE: case U_WMR_DRAWTEXT:
        return true;
    default:
        return (function >= U_WMR_SETBKCOLOR && function <= U_WMR_STRETCHDIB) || function == U_WMR_DELETEOBJECT ||
               function == U_WMR_CREATEPALETTE || function == U_WMR_CREATEPATTERNBRUSH ||
               function == U_WMR_CREATEPENINDIRECT || function == U_WMR_CREATEFONTINDIRECT ||
               function == U_WMR_CREATEBRUSHINDIRECT || function == U_WMR_CREATEREGION;
    }
}

} // namespace

TWmfInfo ReadWmfInfo(TBytes data) {
    TWmfInfo info;
    const char* c = reinterpret_cast<const char*>(data.Data());
    // The headers are read here: libUEMF's reader of them wants more bytes after them than
    // a small picture has.
    info.Placeable = data.At<std::uint32_t>(0) == kPlaceableKey;
    const std::size_t at = info.Placeable ? 22 : 0;
    if (!data.Has(at, 18)) throw EInvalidGraphic("Metafile is not valid");
    std::uint16_t type = data.At<std::uint16_t>(at), words = data.At<std::uint16_t>(at + 2);
    std::uint16_t version = data.At<std::uint16_t>(at + 4);
    if ((type != 1 && type != 2) || words != 9 || (version != 0x0100 && version != 0x0300))
        throw EInvalidGraphic("Metafile is not valid");
    info.HeaderSize = at + 18;
    // The records up to the end-of-file record must be framed soundly.
    std::size_t offset = info.HeaderSize;
    std::uint64_t records = 0;
    bool haveOrg = false, haveExt = false;
    QPointF org;
    QSizeF ext;
    while (records < kMaxRecords) {
        std::size_t size = Framed(data, offset);
        if (!size) break;
        ++records;
        std::uint8_t function = data.At<std::uint8_t>(offset + 4);
        if (function == U_WMR_EOF) break;
        if (Known(function)) ++info.DrawingRecords;
        U_POINT16 p{};
        const char* rec = c + offset;
        if (size < 10) {
        } else if (function == U_WMR_SETWINDOWORG && !haveOrg && U_WMRSETWINDOWORG_get(rec, &p)) {
            org = Pt(p);
            haveOrg = true;
        } else if (function == U_WMR_SETWINDOWEXT && !haveExt && U_WMRSETWINDOWEXT_get(rec, &p) && p.x && p.y) {
            ext = Sz(p);
            haveExt = true;
        }
        offset += size;
    }
    if (!info.DrawingRecords) throw EInvalidGraphic("Metafile is not valid");

    TPlaybackFrame& pb = info.Playback;
    pb.WindowsMetafile = true;
    if (info.Placeable) {
        // Key, handle, box (left, top, right, bottom), units per inch, reserved, checksum.
        const int left = data.At<std::int16_t>(6), top = data.At<std::int16_t>(8);
        const int right = data.At<std::int16_t>(10), bottom = data.At<std::int16_t>(12);
        info.Box = QRect(QPoint(left, top), QPoint(right, bottom));
        info.Inch = data.At<std::uint16_t>(14) ? data.At<std::uint16_t>(14) : 1440;
        std::int64_t w = std::int64_t(right) - left, h = std::int64_t(bottom) - top;
        if (w == 0 || h == 0) throw EInvalidGraphic("Metafile is not valid");
        // The box in 0.01 mm, then in pixels of a 96 dpi screen.
        info.Width = int(std::abs(MulDiv(MulDiv(w, 2540, info.Inch), 96, 2540)));
        info.Height = int(std::abs(MulDiv(MulDiv(h, 2540, info.Inch), 96, 2540)));
        pb.InitialWindowOrg = QPointF(left, top);
        pb.InitialWindowExt = QSizeF(double(w), double(h));
    } else if (haveExt) {
        // Without a placeable header the picture is its window, one logical unit a pixel.
        info.Width = int(std::abs(ext.width()));
        info.Height = int(std::abs(ext.height()));
        pb.InitialWindowOrg = org;
        pb.InitialWindowExt = ext;
    } else {
        // Nor a window: the picture is where its drawing lands, one logical unit a pixel.
        TPlaybackFrame unit;
        unit.WindowsMetafile = true;
        unit.DeviceFrame = QRectF(0, 0, 1, 1);
        TWmfInfo probe = info;
        probe.Playback = unit;
        TPlayer measure(nullptr, QRectF(0, 0, 1, 1), unit);
        PlayWmf(data, probe, measure);
        QRectF drawn = measure.DrawnBounds();
        QRect box = drawn.toAlignedRect();
        if (box.width() <= 0 || box.height() <= 0) throw EInvalidGraphic("Metafile is not valid");
        info.Width = box.width();
        info.Height = box.height();
        pb.InitialWindowOrg = box.topLeft();
        pb.InitialWindowExt = box.size();
    }
    pb.DeviceFrame = QRectF(0, 0, std::abs(pb.InitialWindowExt.width()), std::abs(pb.InitialWindowExt.height()));
    if (info.Width <= 0 || info.Height <= 0) throw EInvalidGraphic("Metafile is not valid");
    if (info.Width > ::kMaxBitmapSide || info.Height > ::kMaxBitmapSide) throw EInvalidGraphic("Metafile is too large");
    return info;
}

void PlayWmf(TBytes data, const TWmfInfo& info, TPlayer& player) {
    std::size_t offset = info.HeaderSize;
    while (!player.Stopped()) {
        std::size_t size = Framed(data, offset);
        if (!size || !player.CountRecord()) break;
        std::uint8_t function = data.At<std::uint8_t>(offset + 4);
        if (function == U_WMR_EOF) break;
        PlayRecord(TRecord{data.Slice(offset, size)}, function, player);
        offset += size;
    }
}

} // namespace metafile
