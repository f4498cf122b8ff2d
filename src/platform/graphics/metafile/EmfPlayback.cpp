// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/EmfPlayback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>

#include "core/AnsiText.h"
#include "graphics/Bitmap.h"
#include "graphics/Graphic.h"
#include "graphics/metafile/Dib.h"
#include "graphics/metafile/Limits.h"
#include "graphics/metafile/SymbolFont.h"

namespace metafile {
namespace {

constexpr std::uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr std::size_t kMinHeader = 88;

// MulDiv as Windows rounds it: to the nearest, halves away from zero.
std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) return 0;
    long double v = static_cast<long double>(a) * b / c;
    return static_cast<std::int64_t>(v < 0 ? v - 0.5L : v + 0.5L);
}

// One record, read with bounds checks (a field that does not fit reads as zero).
struct TRecord {
    TBytes B;
    std::uint32_t Type = 0;
    std::int32_t I(std::size_t off) const { return B.At<std::int32_t>(off); }
    std::uint32_t U(std::size_t off) const { return B.At<std::uint32_t>(off); }
    float F(std::size_t off) const { return B.At<float>(off); }
    QPointF Point(std::size_t off) const { return QPointF(I(off), I(off + 4)); }
    QSizeF Size(std::size_t off) const { return QSizeF(I(off), I(off + 4)); }
    QRectF Rect(std::size_t off) const { return QRectF(Point(off), Point(off + 8)); }
    QTransform Xform(std::size_t off) const {
        return QTransform(F(off), F(off + 4), F(off + 8), F(off + 12), F(off + 16), F(off + 20));
    }
};

// The records this player draws or uses; libUEMF checks them before they are read.
bool Played(std::uint32_t type) {
    switch (type) {
    case U_EMR_POLYBEZIER: case U_EMR_POLYGON: case U_EMR_POLYLINE: case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO: case U_EMR_POLYPOLYLINE: case U_EMR_POLYPOLYGON: case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETWINDOWORGEX: case U_EMR_SETVIEWPORTEXTEX: case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_SETPIXELV: case U_EMR_SETMAPMODE: case U_EMR_SETBKMODE: case U_EMR_SETPOLYFILLMODE:
    case U_EMR_SETROP2: case U_EMR_SETSTRETCHBLTMODE: case U_EMR_SETTEXTALIGN: case U_EMR_SETTEXTCOLOR:
    case U_EMR_SETBKCOLOR: case U_EMR_OFFSETCLIPRGN: case U_EMR_MOVETOEX: case U_EMR_SETMETARGN:
    case U_EMR_EXCLUDECLIPRECT: case U_EMR_INTERSECTCLIPRECT: case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX: case U_EMR_SAVEDC: case U_EMR_RESTOREDC: case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: case U_EMR_SELECTOBJECT: case U_EMR_CREATEPEN:
    case U_EMR_CREATEBRUSHINDIRECT: case U_EMR_DELETEOBJECT: case U_EMR_ANGLEARC: case U_EMR_ELLIPSE:
    case U_EMR_RECTANGLE: case U_EMR_ROUNDRECT: case U_EMR_ARC: case U_EMR_CHORD: case U_EMR_PIE:
    case U_EMR_SELECTPALETTE: case U_EMR_CREATEPALETTE: case U_EMR_SETPALETTEENTRIES: case U_EMR_LINETO:
    case U_EMR_ARCTO: case U_EMR_POLYDRAW: case U_EMR_SETARCDIRECTION: case U_EMR_SETMITERLIMIT:
    case U_EMR_BEGINPATH: case U_EMR_ENDPATH: case U_EMR_CLOSEFIGURE: case U_EMR_FILLPATH:
    case U_EMR_STROKEANDFILLPATH: case U_EMR_STROKEPATH: case U_EMR_FLATTENPATH: case U_EMR_WIDENPATH:
    case U_EMR_SELECTCLIPPATH: case U_EMR_ABORTPATH: case U_EMR_FILLRGN: case U_EMR_FRAMERGN:
    case U_EMR_INVERTRGN: case U_EMR_PAINTRGN: case U_EMR_EXTSELECTCLIPRGN: case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT: case U_EMR_MASKBLT: case U_EMR_PLGBLT: case U_EMR_SETDIBITSTODEVICE:
    case U_EMR_STRETCHDIBITS: case U_EMR_EXTCREATEFONTINDIRECTW: case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW: case U_EMR_POLYBEZIER16: case U_EMR_POLYGON16: case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16: case U_EMR_POLYLINETO16: case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16: case U_EMR_POLYDRAW16: case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT: case U_EMR_EXTCREATEPEN: case U_EMR_SMALLTEXTOUT:
    case U_EMR_ALPHABLEND: case U_EMR_TRANSPARENTBLT: case U_EMR_GRADIENTFILL:
        return true;
    default:
        return false;
    }
}

bool ReadPoints(const TRecord& r, std::size_t countAt, std::size_t at, bool small, TPlayer& player,
                std::vector<QPointF>& out) {
    std::uint32_t n = r.U(countAt);
    if (!r.B.HasArray(at, n, small ? 4 : 8) || !player.SpendPoints(n)) return false;
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (small)
            out[i] = QPointF(r.B.At<std::int16_t>(at + 4 * i), r.B.At<std::int16_t>(at + 4 * i + 2));
        else
            out[i] = r.Point(at + 8 * std::size_t(i));
    }
    return true;
}

bool ReadPolyPoints(const TRecord& r, bool small, TPlayer& player, std::vector<std::vector<QPointF>>& out) {
    std::uint32_t polys = r.U(24), total = r.U(28);
    const std::size_t countsAt = 32;
    if (!r.B.HasArray(countsAt, polys, 4)) return false;
    const std::size_t pointsAt = countsAt + 4 * std::size_t(polys);
    if (!r.B.HasArray(pointsAt, total, small ? 4 : 8) || !player.SpendPoints(std::uint64_t(total) + polys))
        return false;
    std::uint64_t used = 0;
    out.clear();
    out.reserve(polys);
    for (std::uint32_t p = 0; p < polys; ++p) {
        std::uint32_t n = r.U(countsAt + 4 * std::size_t(p));
        if (used + n > total) return false;
        std::vector<QPointF> pts(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::size_t k = std::size_t(used + i);
            pts[i] = small ? QPointF(r.B.At<std::int16_t>(pointsAt + 4 * k), r.B.At<std::int16_t>(pointsAt + 4 * k + 2))
                           : r.Point(pointsAt + 8 * k);
        }
        used += n;
        out.push_back(std::move(pts));
    }
    return true;
}

// Rectangles of a RGNDATA at offset at, size bytes long; false when they do not fit.
bool ReadRegion(const TRecord& r, std::size_t at, std::uint32_t size, TPlayer& player, std::vector<QRectF>& out) {
    if (size < 32 || !r.B.Has(at, size)) return false;
    std::uint32_t count = r.U(at + 8);
    if (!r.B.HasArray(at + 32, count, 16) || std::uint64_t(count) * 16 > size - 32) return false;
    if (!player.SpendPoints(std::uint64_t(count) * 4)) return false;
    out.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) out[i] = r.Rect(at + 32 + 16 * std::size_t(i));
    return true;
}

std::vector<QRect> LogicalRects(const std::vector<QRectF>& rects) {
    std::vector<QRect> out;
    out.reserve(rects.size());
    for (const QRectF& r : rects) {
        QRectF n = r.normalized();
        if (n.width() < 1 || n.height() < 1) continue;
        out.emplace_back(QPoint(int(n.left()), int(n.top())), QPoint(int(n.right()) - 1, int(n.bottom()) - 1));
    }
    return out;
}

QString Utf16Text(const TRecord& r, std::size_t at, std::uint32_t chars) {
    if (!r.B.HasArray(at, chars, 2)) return {};
    QString s(qsizetype(chars), Qt::Uninitialized);
    std::memcpy(s.data(), r.B.Data() + at, std::size_t(chars) * 2);
    return s;
}

QString AnsiText(const TRecord& r, std::size_t at, std::uint32_t chars, const TMfFont& font) {
    if (!r.B.Has(at, chars)) return {};
    std::string bytes(reinterpret_cast<const char*>(r.B.Data() + at), chars);
    if (IsSymbolFace(font.Face)) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return QString::fromStdString(AnsiToUtf8(bytes));
}

TMfFont ReadLogFont(const TRecord& r, std::size_t at) {
    TMfFont f;
    f.Height = r.I(at);
    f.Width = r.I(at + 4);
    f.Escapement = r.I(at + 8);
    f.Weight = r.I(at + 16);
    f.Italic = r.B.At<std::uint8_t>(at + 20) != 0;
    f.Underline = r.B.At<std::uint8_t>(at + 21) != 0;
    f.StrikeOut = r.B.At<std::uint8_t>(at + 22) != 0;
    f.CharSet = r.B.At<std::uint8_t>(at + 23);
    f.PitchAndFamily = r.B.At<std::uint8_t>(at + 27);
    for (std::size_t i = 0; i < 32; ++i) {
        std::size_t off = at + 28 + 2 * i;
        if (!r.B.Has(off, 2)) break;
        char16_t c = r.B.At<char16_t>(off);
        if (!c) break;
        f.Face.append(QChar(c));
    }
    return f;
}

QImage RecordDib(const TRecord& r, std::size_t offBmi, std::size_t cbBmi, std::size_t offBits, std::size_t cbBits,
                 std::uint32_t usage, TPlayer& player, bool keepAlpha = false) {
    TBytes info = r.B.Slice(r.U(offBmi), r.U(cbBmi));
    TBytes bits = r.B.Slice(r.U(offBits), r.U(cbBits));
    if (!info.Size()) return {};
    TDibOptions options;
    options.PaletteIndexes = usage == U_DIB_PAL_COLORS;
    options.LogicalPalette = player.State().Palette.get();
    options.KeepAlpha = keepAlpha;
    return DecodeDib(info, bits, options, player.PixelBudget());
}

// The source rectangle of a blit from a device context (rows from the top).
QRectF BlitSource(const TRecord& r, std::size_t srcAt, QSizeF size, std::size_t xformAt) {
    QRectF s(r.Point(srcAt), size);
    QTransform x = r.Xform(xformAt);
    if (std::isfinite(x.m11()) && std::isfinite(x.m22()) && std::isfinite(x.dx()) && std::isfinite(x.dy()) &&
        x.determinant() != 0)
        s = x.mapRect(s);
    return s;
}

// A source rectangle given in DIB coordinates (bottom-up bitmaps count rows from the bottom).
QRectF DibSource(QPointF src, QSizeF size, const QImage& image, const TRecord& r, std::size_t offBmi) {
    TBytes info = r.B.Slice(r.U(offBmi), 40);
    std::int32_t height = info.Size() >= 12 ? info.At<std::int32_t>(8) : 1;
    if (info.At<std::uint32_t>(0) == 12) height = info.At<std::uint16_t>(6);
    QRectF s(src, size);
    if (height > 0) s.moveTop(image.height() - src.y() - size.height());
    return s;
}

TMfBrush PatternBrush(const QImage& image, bool mono) {
    TMfBrush b;
    if (image.isNull()) return b; // an unreadable pattern paints white
    if (!mono) {
        b.Kind = TMfBrushKind::Pattern;
        b.Pattern = image;
        return b;
    }
    // Monochrome patterns paint their black pixels in the text colour, white in the background.
    b.Kind = TMfBrushKind::MonoPattern;
    QImage m(image.size(), QImage::Format_Mono);
    m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) m.setPixel(x, y, qGray(image.pixel(x, y)) >= 128 ? 1 : 0);
    b.Pattern = m;
    return b;
}

void PlayText(const TRecord& r, TPlayer& player, bool wide) {
    player.SetGraphicsMode(int(r.U(24)));
    const std::size_t t = 36; // EMRTEXT
    TTextRun run;
    run.Reference = r.Point(t);
    std::uint32_t chars = r.U(t + 8);
    std::uint32_t offString = r.U(t + 12);
    run.Options = r.U(t + 16);
    std::size_t dxAt = t + 20;
    if (!(run.Options & kEtoNoRect)) {
        run.HasRect = true;
        run.Rect = r.Rect(t + 20);
        dxAt += 16;
    }
    std::uint32_t offDx = r.U(dxAt);
    run.Text = wide ? Utf16Text(r, offString, chars) : AnsiText(r, offString, chars, player.State().Font);
    if (run.Text.size() != qsizetype(chars)) run.Text.clear();
    bool pdy = (run.Options & kEtoPdy) != 0;
    std::uint64_t entries = std::uint64_t(chars) * (pdy ? 2 : 1);
    if (offDx && r.B.HasArray(offDx, entries, 4)) {
        run.Dx.resize(chars);
        if (pdy) run.Dy.resize(chars);
        for (std::uint32_t i = 0; i < chars; ++i) {
            std::size_t at = offDx + 4 * std::size_t(i) * (pdy ? 2 : 1);
            run.Dx[i] = r.I(at);
            if (pdy) run.Dy[i] = r.I(at + 4);
        }
    }
    player.TextOut(run);
}

void PlaySmallText(const TRecord& r, TPlayer& player) {
    TTextRun run;
    run.Reference = r.Point(8);
    std::uint32_t chars = r.U(16);
    run.Options = r.U(20);
    player.SetGraphicsMode(int(r.U(24)));
    std::size_t at = 36;
    if (!(run.Options & kEtoNoRect)) {
        run.HasRect = true;
        run.Rect = r.Rect(at);
        at += 16;
    }
    run.Text = (run.Options & kEtoSmallChars) ? AnsiText(r, at, chars, player.State().Font) : Utf16Text(r, at, chars);
    player.TextOut(run);
}

void CreatePen(const TRecord& r, TPlayer& player) {
    TMfPen pen;
    pen.Style = r.U(12);
    pen.Width = std::abs(double(r.I(16)));
    pen.Color = player.ColorRef(r.U(24));
    player.SetObject(r.U(8), pen);
}

void ExtCreatePen(const TRecord& r, TPlayer& player) {
    TMfPen pen;
    pen.Style = r.U(28);
    pen.Width = (pen.Style & kPsGeometric) ? double(r.U(32)) : 0; // cosmetic pens are one pixel
    if (r.U(36) == U_BS_NULL) pen.Style = (pen.Style & ~kPsStyleMask) | kPsNull;
    pen.Color = player.ColorRef(r.U(40));
    std::uint32_t n = std::min<std::uint32_t>(r.U(48), 16);
    if ((pen.Style & kPsStyleMask) == kPsUserStyle && r.B.HasArray(52, n, 4))
        for (std::uint32_t i = 0; i < n; ++i) pen.Dashes.push_back(double(r.U(52 + 4 * std::size_t(i))));
    if ((pen.Style & kPsStyleMask) == kPsUserStyle && pen.Dashes.empty()) pen.Style &= ~kPsStyleMask;
    player.SetObject(r.U(8), pen);
}

void CreateBrush(const TRecord& r, TPlayer& player) {
    TMfBrush b;
    std::uint32_t style = r.U(12);
    b.Color = player.ColorRef(r.U(16));
    if (style == U_BS_NULL) b.Kind = TMfBrushKind::Null;
    else if (style == U_BS_HATCHED) {
        b.Kind = TMfBrushKind::Hatched;
        b.Hatch = int(r.U(20));
        if (b.Hatch > 5) b.Kind = TMfBrushKind::Solid;
    }
    player.SetObject(r.U(8), b);
}

void CreatePalette(const TRecord& r, TPlayer& player) {
    std::uint16_t n = r.B.At<std::uint16_t>(14);
    if (n > kMaxPaletteEntries || !r.B.HasArray(16, n, 4) || !player.SpendPoints(n)) return;
    auto entries = std::make_shared<std::vector<QRgb>>();
    for (std::uint16_t i = 0; i < n; ++i) {
        const std::uint8_t* e = r.B.Data() + 16 + 4 * std::size_t(i);
        entries->push_back(qRgb(e[0], e[1], e[2]));
    }
    player.SetObject(r.U(8), TMfPalette{entries});
}

void SetPaletteEntries(const TRecord& r, TPlayer& player) {
    const TMfObject* object = player.Object(r.U(8));
    const auto* palette = object ? std::get_if<TMfPalette>(object) : nullptr;
    if (!palette) return;
    std::uint32_t start = r.U(12), n = r.U(16);
    if (start > kMaxPaletteEntries || n > kMaxPaletteEntries - start || !r.B.HasArray(20, n, 4) ||
        !player.SpendPoints(std::uint64_t(start) + n))
        return;
    auto entries = std::make_shared<std::vector<QRgb>>(palette->Entries ? *palette->Entries : std::vector<QRgb>());
    if (entries->size() < start + n) entries->resize(start + n, qRgb(0, 0, 0));
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = r.B.Data() + 20 + 4 * std::size_t(i);
        (*entries)[start + i] = qRgb(e[0], e[1], e[2]);
    }
    player.SetObject(r.U(8), TMfPalette{entries});
}

const TMfBrush* BrushObject(TPlayer& player, std::uint32_t index, TMfBrush& stock) {
    if (index & 0x80000000u) {
        TMfObject o = StockObject(index & 0x7FFFFFFFu);
        if (auto* b = std::get_if<TMfBrush>(&o)) {
            stock = *b;
            return &stock;
        }
        return nullptr;
    }
    const TMfObject* o = player.Object(index);
    return o ? std::get_if<TMfBrush>(o) : nullptr;
}

void PlayRecord(const TRecord& r, TPlayer& player) {
    std::vector<QPointF> pts;
    std::vector<std::vector<QPointF>> polys;
    std::vector<QRectF> rects;
    switch (r.Type) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16: {
        bool small = r.Type >= U_EMR_POLYBEZIER16;
        if (!ReadPoints(r, 24, 28, small, player, pts)) return;
        switch (small ? r.Type - U_EMR_POLYBEZIER16 + U_EMR_POLYBEZIER : r.Type) {
        case U_EMR_POLYBEZIER: player.PolyBezier(pts); break;
        case U_EMR_POLYGON: player.Polygon(pts); break;
        case U_EMR_POLYLINE: player.Polyline(pts); break;
        case U_EMR_POLYBEZIERTO: player.PolyBezierTo(pts); break;
        default: player.PolylineTo(pts); break;
        }
        break;
    }
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16: {
        bool small = r.Type == U_EMR_POLYPOLYLINE16 || r.Type == U_EMR_POLYPOLYGON16;
        if (!ReadPolyPoints(r, small, player, polys)) return;
        if (r.Type == U_EMR_POLYPOLYGON || r.Type == U_EMR_POLYPOLYGON16) player.PolyPolygon(polys);
        else player.PolyPolyline(polys);
        break;
    }
    case U_EMR_POLYDRAW:
    case U_EMR_POLYDRAW16: {
        bool small = r.Type == U_EMR_POLYDRAW16;
        if (!ReadPoints(r, 24, 28, small, player, pts)) return;
        std::size_t typesAt = 28 + pts.size() * (small ? 4 : 8);
        if (!r.B.Has(typesAt, pts.size())) return;
        std::vector<std::uint8_t> types(r.B.Data() + typesAt, r.B.Data() + typesAt + pts.size());
        player.PolyDraw(pts, types);
        break;
    }
    case U_EMR_SETWINDOWEXTEX: player.SetWindowExt(r.Size(8)); break;
    case U_EMR_SETWINDOWORGEX: player.SetWindowOrg(r.Point(8)); break;
    case U_EMR_SETVIEWPORTEXTEX: player.SetViewportExt(r.Size(8)); break;
    case U_EMR_SETVIEWPORTORGEX: player.SetViewportOrg(r.Point(8)); break;
    case U_EMR_SETPIXELV: player.SetPixel(r.Point(8), player.ColorRef(r.U(16))); break;
    case U_EMR_SETMAPMODE: player.SetMapMode(int(r.U(8))); break;
    case U_EMR_SETBKMODE: player.State().BkMode = r.U(8) == 1 ? kBkTransparent : kBkOpaque; break;
    case U_EMR_SETPOLYFILLMODE: player.State().PolyFillMode = r.U(8) == 2 ? kWinding : kAlternate; break;
    case U_EMR_SETROP2: player.State().Rop2 = int(r.U(8)); break;
    case U_EMR_SETSTRETCHBLTMODE: player.State().StretchMode = int(r.U(8)); break;
    case U_EMR_SETTEXTALIGN: player.State().TextAlign = r.U(8); break;
    case U_EMR_SETTEXTCOLOR: player.State().TextColor = player.ColorRef(r.U(8)); break;
    case U_EMR_SETBKCOLOR: player.State().BkColor = player.ColorRef(r.U(8)); break;
    case U_EMR_OFFSETCLIPRGN: player.OffsetClip(r.Point(8)); break;
    case U_EMR_MOVETOEX: player.MoveTo(r.Point(8)); break;
    case U_EMR_SETMETARGN: player.SetMetaRegion(); break;
    case U_EMR_EXCLUDECLIPRECT: player.ExcludeClipRect(r.Rect(8)); break;
    case U_EMR_INTERSECTCLIPRECT: player.IntersectClipRect(r.Rect(8)); break;
    case U_EMR_SCALEVIEWPORTEXTEX: player.ScaleViewportExt(r.I(8), r.I(12), r.I(16), r.I(20)); break;
    case U_EMR_SCALEWINDOWEXTEX: player.ScaleWindowExt(r.I(8), r.I(12), r.I(16), r.I(20)); break;
    case U_EMR_SAVEDC: player.SaveDC(); break;
    case U_EMR_RESTOREDC: player.RestoreDC(r.I(8)); break;
    case U_EMR_SETWORLDTRANSFORM: player.SetWorldTransform(r.Xform(8)); break;
    case U_EMR_MODIFYWORLDTRANSFORM: player.ModifyWorldTransform(r.Xform(8), int(r.U(32))); break;
    case U_EMR_SELECTOBJECT: player.SelectObject(r.U(8)); break;
    case U_EMR_CREATEPEN: CreatePen(r, player); break;
    case U_EMR_EXTCREATEPEN: ExtCreatePen(r, player); break;
    case U_EMR_CREATEBRUSHINDIRECT: CreateBrush(r, player); break;
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT: {
        QImage image = RecordDib(r, 16, 20, 24, 28, r.U(12), player);
        player.SetObject(r.U(8), PatternBrush(image, r.Type == U_EMR_CREATEMONOBRUSH));
        break;
    }
    case U_EMR_DELETEOBJECT: player.DeleteObject(r.U(8)); break;
    case U_EMR_ANGLEARC: player.AngleArc(r.Point(8), r.U(16), r.F(20), r.F(24)); break;
    case U_EMR_ELLIPSE: player.Ellipse(r.Rect(8)); break;
    case U_EMR_RECTANGLE: player.Rectangle(r.Rect(8)); break;
    case U_EMR_ROUNDRECT: player.RoundRect(r.Rect(8), r.Size(24)); break;
    case U_EMR_ARC: player.Arc(r.Rect(8), r.Point(24), r.Point(32)); break;
    case U_EMR_CHORD: player.Chord(r.Rect(8), r.Point(24), r.Point(32)); break;
    case U_EMR_PIE: player.Pie(r.Rect(8), r.Point(24), r.Point(32)); break;
    case U_EMR_ARCTO: player.ArcTo(r.Rect(8), r.Point(24), r.Point(32)); break;
    case U_EMR_LINETO: player.LineTo(r.Point(8)); break;
    case U_EMR_SELECTPALETTE: player.SelectObject(r.U(8)); break;
    case U_EMR_CREATEPALETTE: CreatePalette(r, player); break;
    case U_EMR_SETPALETTEENTRIES: SetPaletteEntries(r, player); break;
    case U_EMR_SETARCDIRECTION: player.State().Clockwise = r.U(8) == U_AD_CLOCKWISE; break;
    case U_EMR_SETMITERLIMIT: {
        // Written as an integer by the format and as a float by some programs.
        std::uint32_t raw = r.U(8);
        double limit = raw <= 1000 ? double(raw) : double(r.F(8));
        if (std::isfinite(limit) && limit >= 1) player.State().MiterLimit = limit;
        break;
    }
    case U_EMR_BEGINPATH: player.BeginPath(); break;
    case U_EMR_ENDPATH: player.EndPath(); break;
    case U_EMR_CLOSEFIGURE: player.CloseFigure(); break;
    case U_EMR_FILLPATH: player.FillPath(); break;
    case U_EMR_STROKEANDFILLPATH: player.StrokeAndFillPath(); break;
    case U_EMR_STROKEPATH: player.StrokePath(); break;
    case U_EMR_FLATTENPATH: player.FlattenPath(); break;
    case U_EMR_WIDENPATH: player.WidenPath(); break;
    case U_EMR_SELECTCLIPPATH: player.SelectClipPath(int(r.U(8))); break;
    case U_EMR_ABORTPATH: player.AbortPath(); break;
    case U_EMR_FILLRGN: {
        TMfBrush stock;
        const TMfBrush* brush = BrushObject(player, r.U(28), stock);
        if (brush && ReadRegion(r, 32, r.U(24), player, rects)) player.FillRegion(LogicalRects(rects), *brush);
        break;
    }
    case U_EMR_FRAMERGN: {
        TMfBrush stock;
        const TMfBrush* brush = BrushObject(player, r.U(28), stock);
        if (brush && ReadRegion(r, 40, r.U(24), player, rects))
            player.FrameRegion(LogicalRects(rects), *brush, r.Size(32));
        break;
    }
    case U_EMR_INVERTRGN:
        if (ReadRegion(r, 28, r.U(24), player, rects)) player.InvertRegion(LogicalRects(rects));
        break;
    case U_EMR_PAINTRGN:
        if (ReadRegion(r, 28, r.U(24), player, rects)) {
            TMfBrush brush = player.State().Brush;
            player.FillRegion(LogicalRects(rects), brush);
        }
        break;
    case U_EMR_EXTSELECTCLIPRGN: {
        std::uint32_t size = r.U(8);
        int mode = int(r.U(12));
        if (size == 0) player.SelectClipDeviceRects({}, true, mode);
        else if (ReadRegion(r, 16, size, player, rects)) player.SelectClipDeviceRects(rects, false, mode);
        break;
    }
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT: {
        QPointF dest = r.Point(24);
        QSizeF destSize = r.Size(32);
        std::uint32_t rop = r.U(40);
        if (r.U(88) == 0) { // no source bitmap: a pattern blit
            player.PatBlt(QRectF(dest, destSize), rop);
            break;
        }
        QImage image = RecordDib(r, 84, 88, 92, 96, r.U(80), player);
        QSizeF srcSize = r.Type == U_EMR_STRETCHBLT ? r.Size(100) : destSize;
        player.Blit(image, BlitSource(r, 44, srcSize, 52), dest, destSize, rop);
        break;
    }
    case U_EMR_MASKBLT: {
        QPointF dest = r.Point(24);
        QSizeF destSize = r.Size(32);
        std::uint32_t rop = r.U(40) & 0x00FFFFFFu; // the foreground operation
        if (r.U(88) == 0) {
            player.PatBlt(QRectF(dest, destSize), rop);
            break;
        }
        QImage image = RecordDib(r, 84, 88, 92, 96, r.U(80), player);
        player.Blit(image, BlitSource(r, 44, destSize, 52), dest, destSize, rop);
        break;
    }
    case U_EMR_PLGBLT: {
        if (r.U(100) == 0) break;
        QImage image = RecordDib(r, 96, 100, 104, 108, r.U(92), player);
        const QPointF dst[3] = {r.Point(24), r.Point(32), r.Point(40)};
        QRectF src = BlitSource(r, 48, r.Size(56), 64);
        if (src.width() > 0 && src.height() > 0) player.DrawBitmap(image, src, dst, 0x00CC0020u);
        break;
    }
    case U_EMR_SETDIBITSTODEVICE: {
        QImage image = RecordDib(r, 48, 52, 56, 60, r.U(64), player);
        if (image.isNull()) break;
        QSizeF size = r.Size(40);
        QRectF src = DibSource(r.Point(32), size, image, r, 48);
        QPointF origin = player.LogicalToDevice().map(r.Point(24));
        player.DrawBitmapDevice(image, src, QRectF(origin, size), 0x00CC0020u);
        break;
    }
    case U_EMR_STRETCHDIBITS: {
        QPointF dest = r.Point(24);
        QSizeF destSize = r.Size(72);
        std::uint32_t rop = r.U(68);
        QImage image = RecordDib(r, 48, 52, 56, 60, r.U(64), player);
        if (image.isNull()) {
            player.PatBlt(QRectF(dest, destSize), rop); // only drawn for operations without a source
            break;
        }
        player.Blit(image, DibSource(r.Point(32), r.Size(40), image, r, 48), dest, destSize, rop);
        break;
    }
    case U_EMR_ALPHABLEND: {
        std::uint8_t global = r.B.At<std::uint8_t>(42), format = r.B.At<std::uint8_t>(43);
        QImage image = RecordDib(r, 84, 88, 92, 96, r.U(80), player, (format & 1) != 0);
        player.Blit(image, BlitSource(r, 44, r.Size(100), 52), r.Point(24), r.Size(32), 0x00CC0020u,
             global / 255.0);
        break;
    }
    case U_EMR_TRANSPARENTBLT: {
        QImage image = RecordDib(r, 84, 88, 92, 96, r.U(80), player);
        if (image.isNull()) break;
        // The transparent colour becomes see-through.
        QRgb key = player.ColorRef(r.U(40)).rgb() | 0xFF000000u;
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] | 0xFF000000u) == key) line[x] = 0;
        }
        player.Blit(image, BlitSource(r, 44, r.Size(100), 52), r.Point(24), r.Size(32), 0x00CC0020u);
        break;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: player.SetObject(r.U(8), ReadLogFont(r, 12)); break;
    case U_EMR_EXTTEXTOUTA: PlayText(r, player, false); break;
    case U_EMR_EXTTEXTOUTW: PlayText(r, player, true); break;
    case U_EMR_SMALLTEXTOUT: PlaySmallText(r, player); break;
    case U_EMR_GRADIENTFILL: {
        std::uint32_t nv = r.U(24), no = r.U(28), mode = r.U(32);
        std::size_t per = mode == 2 ? 3 : 2;
        if (!r.B.HasArray(36, nv, 16)) break;
        std::size_t objAt = 36 + 16 * std::size_t(nv);
        if (!r.B.HasArray(objAt, std::uint64_t(no) * per, 4) || !player.SpendPoints(std::uint64_t(nv) + no)) break;
        std::vector<TPlayer::TGradientVertex> v(nv);
        for (std::uint32_t i = 0; i < nv; ++i) {
            std::size_t at = 36 + 16 * std::size_t(i);
            v[i].Point = r.Point(at);
            v[i].Colour = QColor(r.B.At<std::uint16_t>(at + 8) >> 8, r.B.At<std::uint16_t>(at + 10) >> 8,
                                 r.B.At<std::uint16_t>(at + 12) >> 8);
        }
        std::vector<std::uint32_t> idx(std::size_t(no) * per);
        for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = r.U(objAt + 4 * i);
        player.GradientFill(v, idx, int(mode));
        break;
    }
    default: break;
    }
}

// Whether the record at offset is framed soundly: its size is a multiple of four, at least 8
// and keeps it inside the data. The walk goes on from record to record on this alone.
bool Framed(TBytes data, std::size_t offset, std::size_t end, std::uint32_t& type, std::uint32_t& size) {
    if (offset > end || end - offset < 8) return false;
    type = data.At<std::uint32_t>(offset);
    size = data.At<std::uint32_t>(offset + 4);
    return size >= 8 && size % 4 == 0 && size <= end - offset;
}

// Whether a framed record is one this player draws or uses and libUEMF accepts its fields;
// others are skipped.
bool Playable(TBytes data, std::size_t offset, std::size_t end, std::uint32_t type, std::uint32_t size) {
    if (!Played(type)) return false;
    const char* rec = reinterpret_cast<const char*>(data.Data() + offset);
    std::uint32_t n = 0, t = 0;
    // The last argument says the record is in the host's byte order (little-endian here).
    return U_emf_record_sizeok(rec, reinterpret_cast<const char*>(data.Data() + end), &n, &t, 1) != 0 && n == size &&
           U_emf_record_safe(rec) != 0;
}

// Whether a comment record holds EMF+ records (after its data size, the "EMF+" mark).
bool EmfPlusComment(TBytes data, std::size_t offset, std::uint32_t type, std::uint32_t size) {
    return type == U_EMR_COMMENT && size >= 16 && data.At<std::uint32_t>(offset + 12) == 0x2B464D45u;
}

// Records that put something on the picture (rather than set up the drawing state).
bool Draws(std::uint32_t type) {
    switch (type) {
    case U_EMR_SETWINDOWEXTEX: case U_EMR_SETWINDOWORGEX: case U_EMR_SETVIEWPORTEXTEX: case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_SETMAPMODE: case U_EMR_SETBKMODE: case U_EMR_SETPOLYFILLMODE: case U_EMR_SETROP2:
    case U_EMR_SETSTRETCHBLTMODE: case U_EMR_SETTEXTALIGN: case U_EMR_SETTEXTCOLOR: case U_EMR_SETBKCOLOR:
    case U_EMR_OFFSETCLIPRGN: case U_EMR_MOVETOEX: case U_EMR_SETMETARGN: case U_EMR_EXCLUDECLIPRECT:
    case U_EMR_INTERSECTCLIPRECT: case U_EMR_SCALEVIEWPORTEXTEX: case U_EMR_SCALEWINDOWEXTEX: case U_EMR_SAVEDC:
    case U_EMR_RESTOREDC: case U_EMR_SETWORLDTRANSFORM: case U_EMR_MODIFYWORLDTRANSFORM: case U_EMR_SELECTOBJECT:
    case U_EMR_CREATEPEN: case U_EMR_CREATEBRUSHINDIRECT: case U_EMR_DELETEOBJECT: case U_EMR_SELECTPALETTE:
    case U_EMR_CREATEPALETTE: case U_EMR_SETPALETTEENTRIES: case U_EMR_SETARCDIRECTION: case U_EMR_SETMITERLIMIT:
    case U_EMR_BEGINPATH: case U_EMR_ENDPATH: case U_EMR_CLOSEFIGURE: case U_EMR_FLATTENPATH: case U_EMR_WIDENPATH:
    case U_EMR_SELECTCLIPPATH: case U_EMR_ABORTPATH: case U_EMR_EXTSELECTCLIPRGN: case U_EMR_EXTCREATEFONTINDIRECTW:
    case U_EMR_CREATEMONOBRUSH: case U_EMR_CREATEDIBPATTERNBRUSHPT: case U_EMR_EXTCREATEPEN:
        return false;
    default:
        return Played(type);
    }
}

} // namespace

TEmfInfo ReadEmfInfo(TBytes data) {
    TEmfInfo info;
    if (!data.Has(0, kMinHeader)) throw EInvalidGraphic("Metafile is not valid");
    std::uint32_t type = data.At<std::uint32_t>(0), headerSize = data.At<std::uint32_t>(4);
    if (type != U_EMR_HEADER || data.At<std::uint32_t>(40) != kEmfSignature || headerSize < kMinHeader ||
        headerSize % 4 || headerSize > data.Size())
        throw EInvalidGraphic("Metafile is not valid");
    if (!U_emf_record_safe(reinterpret_cast<const char*>(data.Data())))
        throw EInvalidGraphic("Metafile is not valid");
    TRecord h{data.Slice(0, headerSize), type};
    info.HeaderSize = headerSize;
    QRectF b = h.Rect(8), f = h.Rect(24);
    info.Bounds = QRect(QPoint(h.I(8), h.I(12)), QPoint(h.I(16), h.I(20)));
    info.Frame = QRect(QPoint(h.I(24), h.I(28)), QPoint(h.I(32), h.I(36)));
    std::uint32_t nBytes = h.U(48);
    info.End = nBytes >= headerSize && nBytes < data.Size() ? nBytes : data.Size();

    // Without a usable reference device, a 96 dpi screen.
    std::int64_t devX = h.I(72), devY = h.I(76), mmX = h.I(80), mmY = h.I(84);
    if (devX <= 0 || devY <= 0 || mmX <= 0 || mmY <= 0) {
        devX = devY = 9600;
        mmX = mmY = 254;
    }
    double dpmX = double(devX) / double(mmX), dpmY = double(devY) / double(mmY);
    std::int64_t fw = std::int64_t(h.I(32)) - h.I(24), fh = std::int64_t(h.I(36)) - h.I(28);
    TPlaybackFrame& pb = info.Playback;
    pb.DevicePerMmX = dpmX;
    pb.DevicePerMmY = dpmY;
    if (fw != 0 && fh != 0) {
        // The frame in 0.01 mm shown on a 96 dpi screen, as the picture classes of the
        // desktop size a metafile: a file made for a 600 dpi printer is not six times larger.
        info.Width = int(std::min<std::int64_t>(std::abs(MulDiv(fw, 96, 2540)), 1LL << 30));
        info.Height = int(std::min<std::int64_t>(std::abs(MulDiv(fh, 96, 2540)), 1LL << 30));
        pb.DeviceFrame = QRectF(QPointF(f.left() * dpmX / 100, f.top() * dpmY / 100),
                                QPointF(f.right() * dpmX / 100, f.bottom() * dpmY / 100))
                             .normalized();
    }
    QRectF bounds = QRectF(b.topLeft(), b.bottomRight() + QPointF(1, 1)).normalized();
    if (info.Width > 0 && info.Height > 0 && bounds.width() > 1 && bounds.height() > 1) {
        // Some programs write a frame that misses their own drawing (at the origin while
        // the drawing lies above it): the frame then keeps its size but moves to the drawing.
        QRectF common = pb.DeviceFrame.intersected(bounds);
        double inside = common.isValid() ? common.width() * common.height() : 0;
        if (inside < 0.5 * bounds.width() * bounds.height())
            pb.DeviceFrame.moveTopLeft(bounds.topLeft());
    }
    if (info.Width <= 0 || info.Height <= 0) {
        // A file without a frame is sized by its bounds.
        info.Width = int(std::min(bounds.width(), double(1 << 30)));
        info.Height = int(std::min(bounds.height(), double(1 << 30)));
        pb.DeviceFrame = bounds;
    }
    if (info.Width <= 0 || info.Height <= 0 || pb.DeviceFrame.width() <= 0 || pb.DeviceFrame.height() <= 0)
        throw EInvalidGraphic("Metafile is not valid");
    if (info.Width > ::kMaxBitmapSide || info.Height > ::kMaxBitmapSide ||
        std::int64_t(info.Width) * info.Height > ::kMaxBitmapPixels)
        throw EInvalidGraphic("Metafile is too large");

    // The records must be framed soundly up to the end or to the end-of-file record, and
    // at least one must be a drawing record libUEMF accepts.
    std::size_t offset = headerSize;
    std::uint64_t records = 0, drawing = 0, emfPlus = 0;
    std::uint32_t t = 0, size = 0;
    while (records < kMaxRecords && Framed(data, offset, info.End, t, size)) {
        ++records;
        if (t == U_EMR_EOF) break;
        if (Playable(data, offset, info.End, t, size)) {
            ++info.DrawingRecords;
            if (Draws(t)) ++drawing;
        }
        if (EmfPlusComment(data, offset, t, size)) ++emfPlus;
        offset += size;
    }
    // A picture drawn wholly in EMF+ records leaves its plain records without any drawing.
    if (emfPlus && !drawing)
        throw EInvalidGraphic("Metafile holds its drawing in EMF+ records only, which are not played");
    if (!info.DrawingRecords) throw EInvalidGraphic("Metafile is not valid");
    return info;
}

void PlayEmf(TBytes data, const TEmfInfo& info, TPlayer& player) {
    std::size_t offset = info.HeaderSize;
    std::uint32_t type = 0, size = 0;
    while (!player.Stopped() && Framed(data, offset, info.End, type, size)) {
        if (!player.CountRecord() || type == U_EMR_EOF) break;
        if (Playable(data, offset, info.End, type, size)) PlayRecord(TRecord{data.Slice(offset, size), type}, player);
        offset += size;
    }
}

} // namespace metafile
