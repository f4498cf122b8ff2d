// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/EmfPlayback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>

#include "graphics/Bitmap.h"
#include "graphics/Graphic.h"
#include "graphics/metafile/EmfRecords.h"
#include "graphics/metafile/Limits.h"
#include "graphics/metafile/MulDiv.h"

namespace metafile {
namespace {

constexpr std::uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr std::size_t kMinHeader = 88;

// Whether the record at offset is framed soundly: its size is a multiple of four, at least 8
// and keeps it inside the data. The walk goes on from record to record on this alone.
bool Framed(TByteReader data, std::size_t offset, std::size_t end, std::uint32_t& type,
            std::uint32_t& size) {
    if (offset > end || end - offset < 8) return false;
    type = data.LEOrZero<std::uint32_t>(offset);
    size = data.LEOrZero<std::uint32_t>(offset + 4);
    return size >= 8 && size % 4 == 0 && size <= end - offset;
}

// Text records are read field by field with bounds checks of their own; libUEMF's checks
// refuse sound ones (a long string without a spacing array, small text of 16-bit
// characters).
bool SelfChecked(std::uint32_t type) {
    switch (type) {
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
    case U_EMR_POLYTEXTOUTA:
    case U_EMR_POLYTEXTOUTW:
    case U_EMR_SMALLTEXTOUT:
        return true;
    default:
        return false;
    }
}

// Whether a framed record is one this player draws or uses and libUEMF accepts its fields;
// others are skipped.
bool Playable(TByteReader data, std::size_t offset, std::size_t end, std::uint32_t type,
              std::uint32_t size) {
    if (!emf::EmfHandler(type)) return false;
    if (SelfChecked(type)) return true;
    const char* rec = reinterpret_cast<const char*>(data.Data() + offset);
    std::uint32_t n = 0, t = 0;
    // The last argument says the record is in the host's byte order (little-endian here).
    return U_emf_record_sizeok(rec, reinterpret_cast<const char*>(data.Data() + end), &n, &t, 1) !=
               0 &&
           n == size && U_emf_record_safe(rec) != 0;
}

// Whether a comment record holds EMF+ records (after its data size, the "EMF+" mark).
bool EmfPlusComment(TByteReader data, std::size_t offset, std::uint32_t type, std::uint32_t size) {
    return type == U_EMR_COMMENT && size >= 16 &&
           data.LEOrZero<std::uint32_t>(offset + 12) == 0x2B464D45u;
}

// Records that put something on the picture (rather than set up the drawing state).
bool Draws(std::uint32_t type) {
    switch (type) {
    case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETWINDOWORGEX:
    case U_EMR_SETVIEWPORTEXTEX:
    case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_SETMAPMODE:
    case U_EMR_SETBKMODE:
    case U_EMR_SETPOLYFILLMODE:
    case U_EMR_SETROP2:
    case U_EMR_SETSTRETCHBLTMODE:
    case U_EMR_SETTEXTALIGN:
    case U_EMR_SETTEXTCOLOR:
    case U_EMR_SETBKCOLOR:
    case U_EMR_OFFSETCLIPRGN:
    case U_EMR_MOVETOEX:
    case U_EMR_SETMETARGN:
    case U_EMR_EXCLUDECLIPRECT:
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX:
    case U_EMR_SAVEDC:
    case U_EMR_RESTOREDC:
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM:
    case U_EMR_SELECTOBJECT:
    case U_EMR_CREATEPEN:
    case U_EMR_CREATEBRUSHINDIRECT:
    case U_EMR_DELETEOBJECT:
    case U_EMR_SELECTPALETTE:
    case U_EMR_CREATEPALETTE:
    case U_EMR_SETPALETTEENTRIES:
    case U_EMR_SETARCDIRECTION:
    case U_EMR_SETMITERLIMIT:
    case U_EMR_BEGINPATH:
    case U_EMR_ENDPATH:
    case U_EMR_CLOSEFIGURE:
    case U_EMR_FLATTENPATH:
    case U_EMR_WIDENPATH:
    case U_EMR_SELECTCLIPPATH:
    case U_EMR_ABORTPATH:
    case U_EMR_EXTSELECTCLIPRGN:
    case U_EMR_EXTCREATEFONTINDIRECTW:
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_EXTCREATEPEN:
        return false;
    default:
        return emf::EmfHandler(type) != nullptr;
    }
}

} // namespace

TEmfInfo ReadEmfInfo(TByteReader data) {
    TEmfInfo info;
    if (!data.Has(0, kMinHeader))
        throw EInvalidGraphic("Métafichier illisible : données invalides");
    std::uint32_t type = data.LEOrZero<std::uint32_t>(0),
                  headerSize = data.LEOrZero<std::uint32_t>(4);
    if (type != U_EMR_HEADER || data.LEOrZero<std::uint32_t>(40) != kEmfSignature ||
        headerSize < kMinHeader || headerSize % 4 || headerSize > data.Size())
        throw EInvalidGraphic("Métafichier illisible : données invalides");
    if (!U_emf_record_safe(reinterpret_cast<const char*>(data.Data())))
        throw EInvalidGraphic("Métafichier illisible : données invalides");
    emf::TEmfRecord h{data.PartOrEmpty(0, headerSize), type};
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
    if (info.Width <= 0 || info.Height <= 0 || pb.DeviceFrame.width() <= 0 ||
        pb.DeviceFrame.height() <= 0)
        throw EInvalidGraphic("Métafichier illisible : données invalides");
    if (info.Width > ::kMaxBitmapSide || info.Height > ::kMaxBitmapSide ||
        std::int64_t(info.Width) * info.Height > ::kMaxBitmapPixels)
        throw EInvalidGraphic("Métafichier trop grand");

    // The records must be framed soundly up to the end or to the end-of-file record, and
    // at least one must be a drawing record libUEMF accepts.
    std::size_t offset = headerSize;
    std::uint64_t records = 0, drawing = 0, emfPlus = 0;
    std::uint32_t t = 0, size = 0;
    bool ended = false;
    while (records < kMaxRecords && Framed(data, offset, info.End, t, size)) {
        ++records;
        if (t == U_EMR_EOF) {
            ended = true;
            break;
        }
        if (Playable(data, offset, info.End, t, size)) {
            ++info.DrawingRecords;
            if (Draws(t)) ++drawing;
        }
        if (EmfPlusComment(data, offset, t, size)) ++emfPlus;
        offset += size;
    }
    // A picture drawn wholly in EMF+ records leaves its plain records without any drawing.
    if (emfPlus && !drawing)
        throw EInvalidGraphic("Métafichier non pris en charge : son dessin n'est fait que "
                              "d'enregistrements EMF+, que Lumivel ne lit pas");
    if (!info.DrawingRecords) throw EInvalidGraphic("Métafichier illisible : données invalides");
    info.Truncated = !ended && records < kMaxRecords;
    return info;
}

void PlayEmf(TByteReader data, const TEmfInfo& info, TPlayer& player) {
    std::size_t offset = info.HeaderSize;
    std::uint32_t type = 0, size = 0;
    while (!player.Stopped() && Framed(data, offset, info.End, type, size)) {
        if (!player.CountRecord() || type == U_EMR_EOF) break;
        if (Playable(data, offset, info.End, type, size))
            emf::EmfHandler(type)(emf::TEmfRecord{data.PartOrEmpty(offset, size), type}, player);
        offset += size;
    }
}

} // namespace metafile
