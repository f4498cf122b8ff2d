// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include "graphics/ByteReader.h"
#include "graphics/metafile/Objects.h"
#include "graphics/metafile/Player.h"

// Enhanced metafile records as the playback reads them: bounded access to their fields,
// the structures many of them share, and the handler that plays each type.
namespace metafile::emf {

// libUEMF and the UTF-16 text copies read the records' fields in the machine's order.
static_assert(std::endian::native == std::endian::little, "metafile records are little-endian");

// One record, read with bounds checks (a field that does not fit reads as zero).
struct TEmfRecord {
    TByteReader B;
    std::uint32_t Type = 0;
    std::int32_t I(std::size_t off) const { return B.LEOrZero<std::int32_t>(off); }
    std::uint32_t U(std::size_t off) const { return B.LEOrZero<std::uint32_t>(off); }
    float F(std::size_t off) const { return B.LEOrZero<float>(off); }
    QPointF Point(std::size_t off) const { return QPointF(I(off), I(off + 4)); }
    QSizeF Size(std::size_t off) const { return QSizeF(I(off), I(off + 4)); }
    QRectF Rect(std::size_t off) const { return QRectF(Point(off), Point(off + 8)); }
    QTransform Xform(std::size_t off) const {
        return QTransform(F(off), F(off + 4), F(off + 8), F(off + 12), F(off + 16), F(off + 20));
    }
};

// Points of 32 or 16 bits (small), their count at countAt; false when they do not fit or
// the point budget is spent.
bool ReadPoints(const TEmfRecord& r, std::size_t countAt, std::size_t at, bool small,
                TPlayer& player, std::vector<QPointF>& out);
bool ReadPolyPoints(const TEmfRecord& r, bool small, TPlayer& player,
                    std::vector<std::vector<QPointF>>& out);
// Rectangles of a RGNDATA at offset at, size bytes long; false when they do not fit.
bool ReadRegion(const TEmfRecord& r, std::size_t at, std::uint32_t size, TPlayer& player,
                std::vector<QRectF>& out);
std::vector<QRect> LogicalRects(const std::vector<QRectF>& rects);
QString Utf16Text(const TEmfRecord& r, std::size_t at, std::uint32_t chars);
QString AnsiText(const TEmfRecord& r, std::size_t at, std::uint32_t chars, const TMfFont& font);
TMfFont ReadLogFont(const TEmfRecord& r, std::size_t at);
// The bitmap whose header and bits the fields at those offsets locate.
QImage RecordDib(const TEmfRecord& r, std::size_t offBmi, std::size_t cbBmi, std::size_t offBits,
                 std::size_t cbBits, std::uint32_t usage, TPlayer& player, bool keepAlpha = false);
// The source rectangle of a blit from a device context (rows from the top).
QRectF BlitSource(const TEmfRecord& r, std::size_t srcAt, QSizeF size, std::size_t xformAt);
// A source rectangle given in DIB coordinates (bottom-up bitmaps count rows from the bottom).
QRectF DibSource(QPointF src, QSizeF size, const QImage& image, const TEmfRecord& r,
                 std::size_t offBmi);
TMfBrush PatternBrush(const QImage& image, bool mono);
// The brush of an object index (stock objects have the high bit set); null if none.
const TMfBrush* BrushObject(TPlayer& player, std::uint32_t index, TMfBrush& stock);

// Plays one record of the type it was chosen for.
using TEmfHandler = void (*)(const TEmfRecord&, TPlayer&);
struct TEmfEntry {
    std::uint32_t Type;
    TEmfHandler Play;
};
// The handlers of each group of records.
std::vector<TEmfEntry> ShapeHandlers();
std::vector<TEmfEntry> BitmapHandlers();
std::vector<TEmfEntry> TextAndRegionHandlers();
std::vector<TEmfEntry> StateHandlers();
std::vector<TEmfEntry> ObjectHandlers();
// The handler of a record type; null for the records that are not played.
TEmfHandler EmfHandler(std::uint32_t type);

} // namespace metafile::emf
