// SPDX-License-Identifier: GPL-2.0-or-later
// Windows metafile records of objects, regions and bitmaps.
#include <algorithm>

#include "graphics/metafile/Dib.h"
#include "graphics/metafile/Limits.h"
#include "graphics/metafile/WmfRecords.h"

namespace metafile::wmf {

bool PlayObjectRecord(const TWmfRecord& r, std::uint8_t function, TPlayer& player) {
    uint16_t mode = 0;
    int16_t s16 = 0, t16 = 0;
    TDcState& st = player.State();
    switch (function) {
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
            if (g)
                player.SelectClipLogicalRects(g->Rects, false);
            else
                player.SelectClipLogicalRects({}, true); // no region: clipping ends
        }
        break;
    case U_WMR_SELECTOBJECT:
    case U_WMR_SELECTPALETTE:
        if (U_WMRSELECTOBJECT_get(r.C(), &mode)) player.SelectObject(mode);
        break;
    case U_WMR_DELETEOBJECT:
        if (U_WMRDELETEOBJECT_get(r.C(), &mode)) player.DeleteObject(mode);
        break;
    case U_WMR_CREATEPENINDIRECT:
        player.AddObject(Pen(r, player));
        break;
    case U_WMR_CREATEBRUSHINDIRECT:
        player.AddObject(Brush(r, player));
        break;
    case U_WMR_CREATEFONTINDIRECT:
        player.AddObject(Font(r));
        break;
    case U_WMR_CREATEREGION:
        player.AddObject(Region(r, player));
        break;
    case U_WMR_CREATEPALETTE: {
        // version, count, entries of red, green, blue, flags
        auto entries = std::make_shared<std::vector<QRgb>>();
        std::uint16_t n = r.U16(8);
        if (r.B.Has(6, 4) && n <= kMaxPaletteEntries && r.B.HasArray(10, n, 4) &&
            player.SpendPoints(n))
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
            object = PatternBrush(DecodeBitmap16(
                TByteReader(bytes.data(), bytes.size(), "Metafile"), player.PixelBudget()));
        }
        player.AddObject(object);
        break;
    }
    case U_WMR_DIBCREATEPATTERNBRUSH: {
        // style, colour usage, then a packed bitmap; BS_PATTERN (3) takes its colours from
        // the bitmap whatever the usage says (a few writers put an old BITMAP16 there)
        TMfObject object = std::monostate{};
        if (r.B.Has(6, 4)) {
            TByteReader bitmap = r.From(10);
            const bool pattern = r.U16(6) == 3;
            QImage image = PackedDib(bitmap, !pattern && r.U16(8) == 1, player);
            if (image.isNull() && pattern) image = DecodeBitmap16(bitmap, player.PixelBudget());
            object = PatternBrush(image);
        }
        player.AddObject(object);
        break;
    }
    default:
        return false;
    }
    return true;
}

bool PlayBitmapRecord(const TWmfRecord& r, std::uint8_t function, TPlayer& player) {
    switch (function) {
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
        TByteReader bits = r.From(at + 12);
        QImage image =
            dib ? PackedDib(bits, false, player) : DecodeBitmap16(bits, player.PixelBudget());
        player.Blit(image, QRectF(src, srcSize), dest, size, rop);
        break;
    }
    case U_WMR_STRETCHDIB: {
        // rop, colour usage, source height, width, y, x, destination height, width, y, x, bitmap
        if (!r.B.Has(6, 22)) break;
        TByteReader bits = r.From(28);
        QImage image = PackedDib(bits, r.U16(10) == 1, player);
        if (image.isNull()) break;
        QPointF src(r.S(18), r.S(16));
        QSizeF srcSize(r.S(14), r.S(12));
        player.Blit(image, DibSource(bits, src, srcSize, image), QPointF(r.S(26), r.S(24)),
                    QSizeF(r.S(22), r.S(20)), r.U32(6));
        break;
    }
    case U_WMR_SETDIBTODEV: {
        // colour usage, scan count, start scan, source y, x, height, width, destination y, x,
        // bitmap
        if (!r.B.Has(6, 18)) break;
        TByteReader bits = r.From(24);
        QImage image = PackedDib(bits, r.U16(6) == 1, player);
        if (image.isNull()) break;
        QSizeF size(r.S(18), r.S(16));
        // Pixels land one to one on logical units: the device of a picture is its window.
        player.Blit(image, DibSource(bits, QPointF(r.S(14), r.S(12)), size, image),
                    QPointF(r.S(22), r.S(20)), size, 0x00CC0020u);
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace metafile::wmf
