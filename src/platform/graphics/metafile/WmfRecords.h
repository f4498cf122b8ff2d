// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <uwmf.h>

#include "graphics/ByteReader.h"
#include "graphics/metafile/Objects.h"
#include "graphics/metafile/Player.h"

// Windows metafile records as the playback reads them: bounded access to their 16-bit
// parameters, the objects they create, and the players of each group of records.
namespace metafile::wmf {

// libUEMF reads the records' fields in the machine's order.
static_assert(std::endian::native == std::endian::little, "metafile records are little-endian");

// One record: its bytes, header included, with bounded reads of its 16-bit parameters.
struct TWmfRecord {
    TByteReader B;
    const char* C() const { return reinterpret_cast<const char*>(B.Data()); }
    std::int16_t S(std::size_t off) const { return B.LEOrZero<std::int16_t>(off); }
    std::uint16_t U16(std::size_t off) const { return B.LEOrZero<std::uint16_t>(off); }
    std::uint32_t U32(std::size_t off) const { return B.LEOrZero<std::uint32_t>(off); }
    // The record's bytes from off to its end; empty when off lies past it.
    TByteReader From(std::size_t off) const {
        return B.PartOrEmpty(off, B.Size() - std::min(off, B.Size()));
    }
};

std::uint32_t ColorRefOf(const U_COLORREF& c);
inline QPointF Pt(const U_POINT16& p) {
    return QPointF(p.x, p.y);
}
inline QSizeF Sz(const U_POINT16& p) {
    return QSizeF(p.x, p.y);
}
inline QRectF Box(const U_RECT16& r) {
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

// count points of 16-bit x, y pairs; empty when they do not fit or the budget is spent.
std::vector<QPointF> Points(TByteReader b, std::uint32_t count, TPlayer& player);
// 8-bit text in the Windows code page (the Symbol font's as its own bytes).
QString Text8(TByteReader b, std::size_t length, const TMfFont& font);
TMfObject Font(const TWmfRecord& r);
TMfObject Pen(const TWmfRecord& r, TPlayer& player);
TMfObject Brush(const TWmfRecord& r, TPlayer& player);
TMfBrush PatternBrush(const QImage& image);
QImage PackedDib(TByteReader dib, bool palColors, TPlayer& player);
TMfObject Region(const TWmfRecord& r, TPlayer& player);
const TMfRegion* RegionObject(TPlayer& player, std::uint16_t index);
const TMfBrush* BrushObject(TPlayer& player, std::uint16_t index);
// StretchDIBits counts source rows from the bottom of a bottom-up bitmap.
QRectF DibSource(TByteReader info, QPointF src, QSizeF size, const QImage& image);
// The bytes a record needs before libUEMF reads its fixed fields (its own size checks do
// not cover the variable parts, which are read here with bounds checks instead).
std::size_t MinimumSize(std::uint8_t function);

// Each plays the records of its group and tells whether the function was one of them.
bool PlayStateRecord(const TWmfRecord& r, std::uint8_t function, TPlayer& player);
bool PlayShapeRecord(const TWmfRecord& r, std::uint8_t function, TPlayer& player);
bool PlayTextRecord(const TWmfRecord& r, std::uint8_t function, TPlayer& player);
bool PlayObjectRecord(const TWmfRecord& r, std::uint8_t function, TPlayer& player);
bool PlayBitmapRecord(const TWmfRecord& r, std::uint8_t function, TPlayer& player);

} // namespace metafile::wmf
