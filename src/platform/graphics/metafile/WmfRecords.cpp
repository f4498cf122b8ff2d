// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/WmfRecords.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/AnsiText.h"
#include "graphics/metafile/Dib.h"
#include "graphics/metafile/SymbolFont.h"

namespace metafile::wmf {

namespace {
// Turns the parameters of single metafile records into what the player works with: points, text,
// drawing objects, bitmaps and source rectangles. Offsets count from the start of the record, so
// the parameters begin at byte 6, after the header. Pens, fonts and regions that cannot be read
// come back as std::monostate, while other short reads give zeros or empty results. Points and
// region scans are charged to the player's point budget, and bitmaps are decoded against its pixel
// budget. MinimumSize gives the length a record must have before its fixed fields are read.
constexpr std::size_t kRecordHeader = 6; // size in 16-bit words (32 bits), function (16 bits)
} // namespace

// Red goes in the low byte: red 0x11, green 0x22, blue 0x33 and reserved 0 give 0x00332211. This
// is the layout Brush gets by reading the same four bytes with U32, so both can go through
// TPlayer::ColorRef.
std::uint32_t ColorRefOf(const U_COLORREF& c) {
    return std::uint32_t(c.Red) | (std::uint32_t(c.Green) << 8) | (std::uint32_t(c.Blue) << 16) |
           (std::uint32_t(c.Reserved) << 24);
}

std::vector<QPointF> Points(TByteReader b, std::uint32_t count, TPlayer& player) {
    std::vector<QPointF> pts;
    // The fit is tested first, so a count that runs past the data costs no budget, and memory is
    // taken only once both tests pass.
    if (!b.HasArray(0, count, 4) || !player.SpendPoints(count)) return pts;
    pts.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        pts[i] = QPointF(b.LEOrZero<std::int16_t>(4 * std::size_t(i)),
                         b.LEOrZero<std::int16_t>(4 * std::size_t(i) + 2));
    return pts;
}

QString Text8(TByteReader b, std::size_t length, const TMfFont& font) {
    // Text that does not fit is dropped whole, not shortened.
    if (!b.Has(0, length)) return {};
    std::string bytes(reinterpret_cast<const char*>(b.Data()), length);
    // Latin-1 keeps each byte's number as the character code, which a symbol font needs to find
    // its glyphs.
    if (IsSymbolFace(font.Face)) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return QString::fromStdString(AnsiToUtf8(bytes));
}

TMfObject Font(const TWmfRecord& r) {
    // height, width, escapement, orientation, weight, six flag bytes, pitch, the face name
    TByteReader f = r.From(6);
    // Only the 18 fixed bytes are required; the face name may be short or absent.
    if (!f.Has(0, 18)) return std::monostate{};
    TMfFont font;
    font.Height = f.LEOrZero<std::int16_t>(0);
    font.Width = f.LEOrZero<std::int16_t>(2);
    font.Escapement = f.LEOrZero<std::int16_t>(4);
    font.Weight = f.LEOrZero<std::int16_t>(8);
    font.Italic = f.Data()[10] != 0;
    font.Underline = f.Data()[11] != 0;
    font.StrikeOut = f.Data()[12] != 0;
    font.CharSet = f.Data()[13];
    font.PitchAndFamily = f.Data()[17];
    std::string face;
    // The name ends at a zero byte, after 32 bytes or at the end of the record, whichever comes
    // first, so no terminator is needed.
    for (std::size_t i = 18; i < f.Size() && i < 18 + 32 && f.Data()[i]; ++i)
        face += char(f.Data()[i]);
    font.Face = QString::fromStdString(AnsiToUtf8(face));
    return font;
}

TMfObject Pen(const TWmfRecord& r, TPlayer& player) {
    U_PEN pen{};
    if (!U_WMRCREATEPENINDIRECT_get(r.C(), &pen)) return std::monostate{};
    TMfPen p;
    p.Style = pen.Style;
    // The width is taken as signed: 0xFFFE is -2 and gives 2. Widening to double before abs lets
    // -32768 become 32768.
    p.Width = std::abs(double(std::int16_t(pen.Widthw[0])));
    p.Color = player.ColorRef(ColorRefOf(pen.Color));
    return p;
}

TMfObject Brush(const TWmfRecord& r, TPlayer& player) {
    // style, colour, hatch
    TMfBrush brush;
    std::uint16_t style = r.U16(6);
    brush.Color = player.ColorRef(r.U32(8));
    if (style == 1)
        brush.Kind = TMfBrushKind::Null;
    else if (style == 2) {
        brush.Kind = TMfBrushKind::Hatched;
        brush.Hatch = r.U16(12);
        // Hatch numbers run from 0 to 5; a higher one paints plainly in the brush colour.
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

QImage PackedDib(TByteReader dib, bool palColors, TPlayer& player) {
    TDibOptions options;
    options.PaletteIndexes = palColors;
    // The palette is only lent for this call and stays owned by the player's state.
    options.LogicalPalette = player.State().Palette.get();
    return DecodePackedDib(dib, options, player.PixelBudget());
}

TMfObject Region(const TWmfRecord& r, TPlayer& player) {
    TByteReader g = r.From(6);
    if (!g.Has(0, 22)) return std::monostate{};
    TMfRegion region;
    int scans = g.LEOrZero<std::int16_t>(10);
    // QRect's corners are inclusive but the record's right and bottom are not, hence the -1: left
    // 10 and right 20 give a width of 10.
    QRect bounds(QPoint(g.LEOrZero<std::int16_t>(14), g.LEOrZero<std::int16_t>(16)),
                 QPoint(g.LEOrZero<std::int16_t>(18) - 1, g.LEOrZero<std::int16_t>(20) - 1));
    // Scans: count, top, bottom, count/2 pairs of left and right, count again.
    std::size_t at = 22;
    for (int s = 0; s < scans && g.Has(at, 6); ++s) {
        std::uint16_t count = g.LEOrZero<std::uint16_t>(at);
        int top = g.LEOrZero<std::int16_t>(at + 2), bottom = g.LEOrZero<std::int16_t>(at + 4);
        // A damaged scan or a spent budget ends the walk, but the rectangles already read are
        // kept.
        if (!g.HasArray(at + 6, count, 2) || !player.SpendPoints(count)) break;
        for (std::uint16_t i = 0; i + 1 < count; i += 2) {
            int left = g.LEOrZero<std::int16_t>(at + 6 + 2 * std::size_t(i));
            int right = g.LEOrZero<std::int16_t>(at + 8 + 2 * std::size_t(i));
            if (right > left && bottom > top)
                region.Rects.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
        // Four bytes of count go with the pairs and edges: a scan with count 2 takes 6 + 4 + 2 =
        // 12 bytes.
        at += 6 + 2 * std::size_t(count) + 2;
    }
    // Without a usable scan the region becomes its bounding box, if that is not empty.
    if (region.Rects.empty() && bounds.isValid()) region.Rects.push_back(bounds);
    return region;
}

// Null when the slot holds no object or one of another kind. The pointer leads into the player's
// object, not to a copy.
const TMfRegion* RegionObject(TPlayer& player, std::uint16_t index) {
    const TMfObject* o = player.Object(index);
    return o ? std::get_if<TMfRegion>(o) : nullptr;
}

const TMfBrush* BrushObject(TPlayer& player, std::uint16_t index) {
    const TMfObject* o = player.Object(index);
    return o ? std::get_if<TMfBrush>(o) : nullptr;
}

QRectF DibSource(TByteReader info, QPointF src, QSizeF size, const QImage& image) {
    // A header size of 12 marks the old core header, whose height is 16-bit and unsigned; other
    // headers hold a signed 32-bit height, negative for top-down rows.
    std::int32_t height = info.LEOrZero<std::uint32_t>(0) == 12 ? info.LEOrZero<std::uint16_t>(6)
                                                                : info.LEOrZero<std::int32_t>(8);
    QRectF s(src, size);
    // For an image 100 rows high, a source y of 10 and a height of 20 give a top of 70.
    if (height > 0) s.moveTop(image.height() - src.y() - size.height());
    return s;
}

// Sizes are in bytes and include the 6-byte header: 8 is one 16-bit parameter, 10 is two, and a
// brush needs 6 + 2 + 4 + 2 = 14. Functions not listed are promised only a header, so their
// players must check the rest.
std::size_t MinimumSize(std::uint8_t function) {
    switch (function) {
    case U_WMR_SETBKCOLOR:
        return U_SIZE_WMRSETBKCOLOR;
    case U_WMR_SETTEXTCOLOR:
        return U_SIZE_WMRSETTEXTCOLOR;
    case U_WMR_SETBKMODE:
    case U_WMR_SETMAPMODE:
    case U_WMR_SETROP2:
    case U_WMR_SETPOLYFILLMODE:
    case U_WMR_SETSTRETCHBLTMODE:
    case U_WMR_SETTEXTCHAREXTRA:
    case U_WMR_SETTEXTALIGN:
    case U_WMR_RESTOREDC:
    case U_WMR_INVERTREGION:
    case U_WMR_PAINTREGION:
    case U_WMR_SELECTCLIPREGION:
    case U_WMR_SELECTOBJECT:
    case U_WMR_SELECTPALETTE:
    case U_WMR_DELETEOBJECT:
        return 8;
    case U_WMR_SETWINDOWORG:
    case U_WMR_SETWINDOWEXT:
    case U_WMR_SETVIEWPORTORG:
    case U_WMR_SETVIEWPORTEXT:
    case U_WMR_OFFSETWINDOWORG:
    case U_WMR_OFFSETVIEWPORTORG:
    case U_WMR_LINETO:
    case U_WMR_MOVETO:
    case U_WMR_OFFSETCLIPRGN:
    case U_WMR_FILLREGION:
        return 10;
    case U_WMR_SCALEWINDOWEXT:
    case U_WMR_SCALEVIEWPORTEXT:
    case U_WMR_EXCLUDECLIPRECT:
    case U_WMR_INTERSECTCLIPRECT:
    case U_WMR_ELLIPSE:
    case U_WMR_RECTANGLE:
    case U_WMR_SETPIXEL:
    case U_WMR_FRAMEREGION:
    case U_WMR_CREATEBRUSHINDIRECT:
        return 14;
    case U_WMR_CREATEPENINDIRECT:
        return U_SIZE_WMRCREATEPENINDIRECT;
    case U_WMR_ROUNDRECT:
    case U_WMR_PATBLT:
        return 18;
    case U_WMR_ARC:
    case U_WMR_PIE:
    case U_WMR_CHORD:
        return 22;
    default:
        return kRecordHeader;
    }
}

} // namespace metafile::wmf
