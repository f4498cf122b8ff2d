// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/EmfRecords.h"

#include <cmath>
#include <cstring>
#include <string>

#include <uemf.h>

#include "core/AnsiText.h"
#include "graphics/metafile/Dib.h"
#include "graphics/metafile/SymbolFont.h"

namespace metafile::emf {

// Shared readers that turn the raw fields of an enhanced metafile record into points, regions,
// text, fonts, bitmaps and brushes. Arrays and strings are checked against the record's bytes
// before they are read, and point and region counts are also charged to the player's allowance
// before memory is taken for them. Readers that return bool give false when the data doesn't fit
// or the allowance is spent, and their output must then not be used. Bitmaps are decoded with the
// player's current palette and its pixel budget.
bool ReadPoints(const TEmfRecord& r, std::size_t countAt, std::size_t at, bool small,
                TPlayer& player, std::vector<QPointF>& out) {
    std::uint32_t n = r.U(countAt);
    // The order matters: a count the record can't hold is refused before it costs allowance or
    // sizes the vector.
    if (!r.B.HasArray(at, n, small ? 4 : 8) || !player.SpendPoints(n)) return false;
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (small)
            out[i] = QPointF(r.B.LEOrZero<std::int16_t>(at + 4 * i),
                             r.B.LEOrZero<std::int16_t>(at + 4 * i + 2));
        else
            out[i] = r.Point(at + 8 * std::size_t(i));
    }
    return true;
}

// Reads several point lists stored as a table of counts followed by all points in one run. With 2
// lists the counts lie at 32 and 36 and the points start at 40.
bool ReadPolyPoints(const TEmfRecord& r, bool small, TPlayer& player,
                    std::vector<std::vector<QPointF>>& out) {
    std::uint32_t polys = r.U(24), total = r.U(28);
    const std::size_t countsAt = 32;
    if (!r.B.HasArray(countsAt, polys, 4)) return false;
    const std::size_t pointsAt = countsAt + 4 * std::size_t(polys);
    if (!r.B.HasArray(pointsAt, total, small ? 4 : 8) ||
        !player.SpendPoints(std::uint64_t(total) + polys))
        return false;
    std::uint64_t used = 0;
    out.clear();
    out.reserve(polys);
    for (std::uint32_t p = 0; p < polys; ++p) {
        std::uint32_t n = r.U(countsAt + 4 * std::size_t(p));
        // Checked before the list is allocated; with 7 points in all, counts of 3 and 5 fail at
        // the second. The 64-bit sum can't wrap. Lists read before a failure remain in out.
        if (used + n > total) return false;
        std::vector<QPointF> pts(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::size_t k = std::size_t(used + i);
            pts[i] = small ? QPointF(r.B.LEOrZero<std::int16_t>(pointsAt + 4 * k),
                                     r.B.LEOrZero<std::int16_t>(pointsAt + 4 * k + 2))
                           : r.Point(pointsAt + 8 * k);
        }
        used += n;
        out.push_back(std::move(pts));
    }
    return true;
}

// Rectangles of a RGNDATA at offset at, size bytes long; false when they do not fit.
bool ReadRegion(const TEmfRecord& r, std::size_t at, std::uint32_t size, TPlayer& player,
                std::vector<QRectF>& out) {
    if (size < 32 || !r.B.Has(at, size)) return false;
    std::uint32_t count = r.U(at + 8);
    // The count must fit the region's own size as well as the record, because other data may
    // follow the region. After the 32-byte header, a size of 64 leaves room for 2 rectangles.
    if (!r.B.HasArray(at + 32, count, 16) || std::uint64_t(count) * 16 > size - 32) return false;
    if (!player.SpendPoints(std::uint64_t(count) * 4)) return false;
    out.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = r.Rect(at + 32 + 16 * std::size_t(i));
    return true;
}

// Converts to QRect, whose right and bottom edges are inclusive: a span from 10 to 20 becomes 10
// to 19, still 10 wide. Rectangles under one unit in either direction are dropped.
std::vector<QRect> LogicalRects(const std::vector<QRectF>& rects) {
    std::vector<QRect> out;
    out.reserve(rects.size());
    for (const QRectF& r : rects) {
        QRectF n = r.normalized();
        if (n.width() < 1 || n.height() < 1) continue;
        out.emplace_back(QPoint(int(n.left()), int(n.top())),
                         QPoint(int(n.right()) - 1, int(n.bottom()) - 1));
    }
    return out;
}

// chars counts 16-bit units, and the result is empty if they don't all fit. The units are copied
// as they lie, which relies on a little-endian machine.
QString Utf16Text(const TEmfRecord& r, std::size_t at, std::uint32_t chars) {
    if (!r.B.HasArray(at, chars, 2)) return {};
    QString s(qsizetype(chars), Qt::Uninitialized);
    std::memcpy(s.data(), r.B.Data() + at, std::size_t(chars) * 2);
    return s;
}

QString AnsiText(const TEmfRecord& r, std::size_t at, std::uint32_t chars, const TMfFont& font) {
    if (!r.B.Has(at, chars)) return {};
    std::string bytes(reinterpret_cast<const char*>(r.B.Data() + at), chars);
    // Bytes in a symbol font are glyph codes, not letters. Latin-1 keeps each code from 0 to 255
    // unchanged, where a code page conversion could alter it.
    if (IsSymbolFace(font.Face)) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return QString::fromStdString(AnsiToUtf8(bytes));
}

TMfFont ReadLogFont(const TEmfRecord& r, std::size_t at) {
    TMfFont f;
    f.Height = r.I(at);
    f.Width = r.I(at + 4);
    f.Escapement = r.I(at + 8);
    f.Weight = r.I(at + 16);
    f.Italic = r.B.LEOrZero<std::uint8_t>(at + 20) != 0;
    f.Underline = r.B.LEOrZero<std::uint8_t>(at + 21) != 0;
    f.StrikeOut = r.B.LEOrZero<std::uint8_t>(at + 22) != 0;
    f.CharSet = r.B.LEOrZero<std::uint8_t>(at + 23);
    f.PitchAndFamily = r.B.LEOrZero<std::uint8_t>(at + 27);
    for (std::size_t i = 0; i < 32; ++i) {
        std::size_t off = at + 28 + 2 * i;
        // The name ends at a zero, after 32 units or where the record stops, whichever comes
        // first.
        if (!r.B.Has(off, 2)) break;
        char16_t c = r.B.LEOrZero<char16_t>(off);
        if (!c) break;
        f.Face.append(QChar(c));
    }
    return f;
}

// The four position arguments are offsets of record fields, which in turn hold the offset and size
// of the header part and the pixel part.
QImage RecordDib(const TEmfRecord& r, std::size_t offBmi, std::size_t cbBmi, std::size_t offBits,
                 std::size_t cbBits, std::uint32_t usage, TPlayer& player, bool keepAlpha) {
    TByteReader info = r.B.PartOrEmpty(r.U(offBmi), r.U(cbBmi));
    TByteReader bits = r.B.PartOrEmpty(r.U(offBits), r.U(cbBits));
    if (!info.Size()) return {};
    TDibOptions options;
    options.PaletteIndexes = usage == U_DIB_PAL_COLORS;
    // Borrowed only for the call below; it may be null, in which case indexes turn into greys.
    options.LogicalPalette = player.State().Palette.get();
    options.KeepAlpha = keepAlpha;
    return DecodeDib(info, bits, options, player.PixelBudget());
}

// The source rectangle of a blit from a device context (rows from the top).
QRectF BlitSource(const TEmfRecord& r, std::size_t srcAt, QSizeF size, std::size_t xformAt) {
    QRectF s(r.Point(srcAt), size);
    QTransform x = r.Xform(xformAt);
    // A singular or non-finite transform is ignored and the rectangle stays as stored.
    if (std::isfinite(x.m11()) && std::isfinite(x.m22()) && std::isfinite(x.dx()) &&
        std::isfinite(x.dy()) && x.determinant() != 0)
        s = x.mapRect(s);
    return s;
}

// A source rectangle given in DIB coordinates (bottom-up bitmaps count rows from the bottom).
QRectF DibSource(QPointF src, QSizeF size, const QImage& image, const TEmfRecord& r,
                 std::size_t offBmi) {
    TByteReader info = r.B.PartOrEmpty(r.U(offBmi), 40);
    // Only the sign of the height matters here, with positive meaning bottom-up. The 12-byte
    // header keeps its height elsewhere, as an unsigned value.
    std::int32_t height = info.Size() >= 12 ? info.LEOrZero<std::int32_t>(8) : 1;
    if (info.LEOrZero<std::uint32_t>(0) == 12) height = info.LEOrZero<std::uint16_t>(6);
    QRectF s(src, size);
    // Flips the rectangle to rows counted from the top: in an image 100 high, y = 10 with height
    // 30 gives top 60.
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
        for (int x = 0; x < image.width(); ++x)
            m.setPixel(x, y, qGray(image.pixel(x, y)) >= 128 ? 1 : 0);
    b.Pattern = m;
    return b;
}

// The high bit marks a stock object, which is copied into the caller's stock; the result then
// points there and lasts only as long as it does. Other indexes give a pointer to the player's own
// object, or null if there is none or it isn't a brush.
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

} // namespace metafile::emf
