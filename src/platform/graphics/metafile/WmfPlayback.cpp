// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/WmfPlayback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <uwmf.h>

#include "graphics/Bitmap.h"
#include "graphics/Graphic.h"
#include "graphics/metafile/Limits.h"
#include "graphics/metafile/MulDiv.h"
#include "graphics/metafile/WmfRecords.h"

namespace metafile {
namespace {

// Sizes a Windows metafile and replays its records into a player. ReadWmfInfo checks the headers,
// walks the records once, then settles the pixel size, the initial window and the device frame;
// PlayWmf walks the same records again from HeaderSize, so it needs an info that ReadWmfInfo has
// filled. Both walks step with Framed and end at an end-of-file record or at the first record that
// is badly framed. When neither a placeable header nor a window extent gives a size, ReadWmfInfo
// runs PlayWmf itself on a measuring player.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kRecordHeader = 6; // size in 16-bit words (32 bits), function (16 bits)

// Size in bytes of the record at offset, 0 when it is not framed soundly.
std::size_t Framed(TByteReader data, std::size_t offset) {
    // The offset is compared first because the subtraction is unsigned and would wrap for an
    // offset past the end.
    if (offset > data.Size() || data.Size() - offset < kRecordHeader) return 0;
    // Held in 64 bits so that doubling cannot wrap: 0x80000001 words would come out as 2 bytes in
    // 32 bits. Fewer than 3 words cannot hold the header, and a size of 0 would keep the walks
    // from advancing.
    std::uint64_t words = data.LEOrZero<std::uint32_t>(offset);
    if (words < 3 || words * 2 > data.Size() - offset) return 0;
    const char* rec = reinterpret_cast<const char*>(data.Data() + offset);
    std::size_t size =
        U_WMRRECSAFE_get(rec, reinterpret_cast<const char*>(data.Data() + data.Size()));
    // The size libUEMF finds has to agree with the record's own word count, or the record ends the
    // walk.
    return size == words * 2 ? size : 0;
}

// Decides only what ReadWmfInfo counts in DrawingRecords. A record with another function is still
// stepped over, but a file made of nothing else is rejected.
bool Known(std::uint8_t function) {
    switch (function) {
    case U_WMR_EOF:
    case U_WMR_ESCAPE:
    case U_WMR_SETRELABS:
    case U_WMR_SETTEXTJUSTIFICATION:
    case U_WMR_FLOODFILL:
    case U_WMR_EXTFLOODFILL:
    case U_WMR_SETMAPPERFLAGS:
    case U_WMR_REALIZEPALETTE:
    case U_WMR_ANIMATEPALETTE:
    case U_WMR_SETPALENTRIES:
    case U_WMR_RESIZEPALETTE:
    case U_WMR_DRAWTEXT:
        return true;
    default:
        return (function >= U_WMR_SETBKCOLOR && function <= U_WMR_STRETCHDIB) ||
               function == U_WMR_DELETEOBJECT || function == U_WMR_CREATEPALETTE ||
               function == U_WMR_CREATEPATTERNBRUSH || function == U_WMR_CREATEPENINDIRECT ||
               function == U_WMR_CREATEFONTINDIRECT || function == U_WMR_CREATEBRUSHINDIRECT ||
               function == U_WMR_CREATEREGION;
    }
}

// Plays one record through the group it belongs to.
void PlayRecord(const wmf::TWmfRecord& r, std::uint8_t function, TPlayer& player) {
    // A record too short for its fixed fields is skipped alone; the walk goes on with the next
    // one.
    if (r.B.Size() < wmf::MinimumSize(function)) return;
    // The first group that claims the function ends the search. A function no group claims has no
    // effect.
    for (auto group : {wmf::PlayStateRecord, wmf::PlayShapeRecord, wmf::PlayTextRecord,
                       wmf::PlayObjectRecord, wmf::PlayBitmapRecord})
        if (group(r, function, player)) return;
}

} // namespace

TWmfInfo ReadWmfInfo(TByteReader data) {
    TWmfInfo info;
    const char* c = reinterpret_cast<const char*>(data.Data());
    // The headers are read here: libUEMF's reader of them wants more bytes after them than
    // a small picture has.
    info.Placeable = data.LEOrZero<std::uint32_t>(0) == kPlaceableKey;
    // The placeable header takes 22 bytes: key 4, handle 2, box 8, inch 2, reserved 4, checksum 2.
    // With the 18 bytes of the standard header, the records then start at 40.
    const std::size_t at = info.Placeable ? 22 : 0;
    if (!data.Has(at, 18)) throw EInvalidGraphic("Métafichier illisible : données invalides");
    std::uint16_t type = data.LEOrZero<std::uint16_t>(at),
                  words = data.LEOrZero<std::uint16_t>(at + 2);
    std::uint16_t version = data.LEOrZero<std::uint16_t>(at + 4);
    if ((type != 1 && type != 2) || words != 9 || (version != 0x0100 && version != 0x0300))
        throw EInvalidGraphic("Métafichier illisible : données invalides");
    info.HeaderSize = at + 18;
    // The records up to the end-of-file record must be framed soundly.
    std::size_t offset = info.HeaderSize;
    std::uint64_t records = 0;
    // The first origin and the first extent with both sides non-zero are kept for the size; later
    // ones do not replace them.
    bool haveOrg = false, haveExt = false;
    QPointF org;
    QSizeF ext;
    bool ended = false;
    while (records < kMaxRecords) {
        std::size_t size = Framed(data, offset);
        if (!size) break;
        ++records;
        std::uint8_t function = data.LEOrZero<std::uint8_t>(offset + 4);
        if (function == U_WMR_EOF) {
            ended = true;
            break;
        }
        if (Known(function)) ++info.DrawingRecords;
        U_POINT16 p{};
        const char* rec = c + offset;
        // Both window records carry two 16-bit values after the 6-byte header, so under 10 bytes
        // their getters are not called.
        if (size < 10) {
        } else if (function == U_WMR_SETWINDOWORG && !haveOrg && U_WMRSETWINDOWORG_get(rec, &p)) {
            org = wmf::Pt(p);
            haveOrg = true;
        } else if (function == U_WMR_SETWINDOWEXT && !haveExt && U_WMRSETWINDOWEXT_get(rec, &p) &&
                   p.x && p.y) {
            ext = wmf::Sz(p);
            haveExt = true;
        }
        offset += size;
    }
    if (!info.DrawingRecords) throw EInvalidGraphic("Métafichier illisible : données invalides");
    // Stopping at the record limit does not count as truncation.
    info.Truncated = !ended && records < kMaxRecords;

    TPlaybackFrame& pb = info.Playback;
    pb.WindowsMetafile = true;
    if (info.Placeable) {
        // Key, handle, box (left, top, right, bottom), units per inch, reserved, checksum.
        const int left = data.LEOrZero<std::int16_t>(6), top = data.LEOrZero<std::int16_t>(8);
        const int right = data.LEOrZero<std::int16_t>(10), bottom = data.LEOrZero<std::int16_t>(12);
        // QRect includes both corners: edges 0 and 100 give a width() of 101, so the size below is
        // taken from the edges instead.
        info.Box = QRect(QPoint(left, top), QPoint(right, bottom));
        info.Inch = data.LEOrZero<std::uint16_t>(14) ? data.LEOrZero<std::uint16_t>(14) : 1440;
        std::int64_t w = std::int64_t(right) - left, h = std::int64_t(bottom) - top;
        if (w == 0 || h == 0) throw EInvalidGraphic("Métafichier illisible : données invalides");
        // The box in 0.01 mm, then in pixels of a 96 dpi screen.
        info.Width = int(std::abs(MulDiv(MulDiv(w, 2540, info.Inch), 96, 2540)));
        // For 720 units at 1440 per inch, 720 * 2540 / 1440 = 1270, then 1270 * 96 / 2540 = 48
        // pixels.
        info.Height = int(std::abs(MulDiv(MulDiv(h, 2540, info.Inch), 96, 2540)));
        pb.InitialWindowOrg = QPointF(left, top);
        // The signs are kept, so a box with swapped edges gives a negative extent; only the pixel
        // size is made positive.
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
        // Rounds outwards to whole units: drawing from 10.2 to 20.7 gives 10 to 21, a width of 11.
        // An empty result means there is nothing to size the picture by.
        QRect box = drawn.toAlignedRect();
        if (box.width() <= 0 || box.height() <= 0)
            throw EInvalidGraphic("Métafichier illisible : données invalides");
        info.Width = box.width();
        info.Height = box.height();
        pb.InitialWindowOrg = box.topLeft();
        pb.InitialWindowExt = box.size();
    }
    // The frame is measured in logical units, not pixels: the 720-unit box above has a frame 720
    // wide and a Width of 48.
    pb.DeviceFrame =
        QRectF(0, 0, std::abs(pb.InitialWindowExt.width()), std::abs(pb.InitialWindowExt.height()));
    // A small placeable box can still round to nothing: 5 units at 1440 per inch are a third of a
    // pixel.
    if (info.Width <= 0 || info.Height <= 0)
        throw EInvalidGraphic("Métafichier illisible : données invalides");
    if (info.Width > ::kMaxBitmapSide || info.Height > ::kMaxBitmapSide)
        throw EInvalidGraphic("Métafichier trop grand");
    return info;
}

void PlayWmf(TByteReader data, const TWmfInfo& info, TPlayer& player) {
    std::size_t offset = info.HeaderSize;
    while (!player.Stopped()) {
        std::size_t size = Framed(data, offset);
        // The framing is tested first, so a bad record is not counted; the player can also end the
        // playback by refusing the count.
        if (!size || !player.CountRecord()) break;
        std::uint8_t function = data.LEOrZero<std::uint8_t>(offset + 4);
        if (function == U_WMR_EOF) break;
        // The record gets a view of its own bytes only, so its bounded reads cannot run into the
        // next record.
        PlayRecord(wmf::TWmfRecord{data.PartOrEmpty(offset, size)}, function, player);
        offset += size;
    }
}

} // namespace metafile
