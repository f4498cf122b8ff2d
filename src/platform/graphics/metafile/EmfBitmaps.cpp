// SPDX-License-Identifier: GPL-2.0-or-later
// Enhanced metafile records of bitmaps: block transfers, stretched and blended bitmaps.
#include <uemf.h>

#include "graphics/metafile/EmfRecords.h"

namespace metafile::emf {
namespace {

// Plays the records that carry bitmaps. Each handler reads its fields at fixed byte offsets in the
// record, has RecordDib decode the embedded bitmap, works out the source rectangle and hands both
// to the player, which does the drawing. Transfers between device contexts take the source
// rectangle from BlitSource, which applies the source's transform; records that give DIB
// coordinates take it from DibSource, which allows for the row order.
constexpr std::uint32_t kSrcCopy = 0x00CC0020u;

// Serves two record types. Only the stretching one stores a source size of its own, at 100; for
// the other the source is as large as the destination.
void PlayBlt(const TEmfRecord& r, TPlayer& player) {
    const QPointF dest = r.Point(24);
    const QSizeF destSize = r.Size(32);
    const std::uint32_t rop = r.U(40);
    if (r.U(88) == 0) { // no source bitmap: a pattern blit
        player.PatBlt(QRectF(dest, destSize), rop);
        return;
    }
    QImage image = RecordDib(r, 84, 88, 92, 96, r.U(80), player);
    const QSizeF srcSize = r.Type == U_EMR_STRETCHBLT ? r.Size(100) : destSize;
    player.Blit(image, BlitSource(r, 44, srcSize, 52), dest, destSize, rop);
}

void PlayMaskBlt(const TEmfRecord& r, TPlayer& player) {
    const QPointF dest = r.Point(24);
    const QSizeF destSize = r.Size(32);
    // The top byte holds another operation and must go, or the value would match no plain code:
    // 0xAACC0020 becomes 0x00CC0020, a source copy.
    const std::uint32_t rop = r.U(40) & 0x00FFFFFFu; // the foreground operation
    if (r.U(88) == 0) {
        player.PatBlt(QRectF(dest, destSize), rop);
        return;
    }
    QImage image = RecordDib(r, 84, 88, 92, 96, r.U(80), player);
    player.Blit(image, BlitSource(r, 44, destSize, 52), dest, destSize, rop);
}

void PlayPlgBlt(const TEmfRecord& r, TPlayer& player) {
    if (r.U(100) == 0) return;
    QImage image = RecordDib(r, 96, 100, 104, 108, r.U(92), player);
    // Three corners instead of a rectangle, so the bitmap can be turned or sheared.
    const QPointF dst[3] = {r.Point(24), r.Point(32), r.Point(40)};
    const QRectF src = BlitSource(r, 48, r.Size(56), 64);
    if (src.width() > 0 && src.height() > 0) player.DrawBitmap(image, src, dst, kSrcCopy);
}

void PlaySetDIBitsToDevice(const TEmfRecord& r, TPlayer& player) {
    QImage image = RecordDib(r, 48, 52, 56, 60, r.U(64), player);
    if (image.isNull()) return;
    // One size serves source and destination, as the pixels are not scaled. Only the origin goes
    // through the logical transform: a 100 by 50 area covers 100 by 50 device pixels under any
    // mapping.
    const QSizeF size = r.Size(40);
    const QRectF src = DibSource(r.Point(32), size, image, r, 48);
    const QPointF origin = player.LogicalToDevice().map(r.Point(24));
    player.DrawBitmapDevice(image, src, QRectF(origin, size), kSrcCopy);
}

void PlayStretchDIBits(const TEmfRecord& r, TPlayer& player) {
    const QPointF dest = r.Point(24);
    const QSizeF destSize = r.Size(72);
    const std::uint32_t rop = r.U(68);
    QImage image = RecordDib(r, 48, 52, 56, 60, r.U(64), player);
    if (image.isNull()) {
        player.PatBlt(QRectF(dest, destSize), rop); // only drawn for operations without a source
        return;
    }
    player.Blit(image, DibSource(r.Point(32), r.Size(40), image, r, 48), dest, destSize, rop);
}

void PlayAlphaBlend(const TEmfRecord& r, TPlayer& player) {
    // Byte 42 is an opacity for the whole bitmap, so 128 gives about 0.5. Bit 0 of byte 43 tells
    // that the pixels have their own alpha; without it the bitmap is decoded as opaque.
    const std::uint8_t global = r.B.LEOrZero<std::uint8_t>(42),
                       format = r.B.LEOrZero<std::uint8_t>(43);
    QImage image = RecordDib(r, 84, 88, 92, 96, r.U(80), player, (format & 1) != 0);
    player.Blit(image, BlitSource(r, 44, r.Size(100), 52), r.Point(24), r.Size(32), kSrcCopy,
                global / 255.0);
}

void PlayTransparentBlt(const TEmfRecord& r, TPlayer& player) {
    QImage image = RecordDib(r, 84, 88, 92, 96, r.U(80), player);
    if (image.isNull()) return;
    // The transparent colour becomes see-through.
    const QRgb key = player.ColorRef(r.U(40)).rgb() | 0xFF000000u;
    // The decoded image has no alpha channel to clear, so it needs one first. The match ignores
    // alpha and is exact: a colour one step away from the key stays visible.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
    player.Blit(image, BlitSource(r, 44, r.Size(100), 52), r.Point(24), r.Size(32), kSrcCopy);
}

} // namespace

// Pairs each record type with its handler. A type that shares a handler must have the same field
// offsets, or be told apart there by r.Type.
std::vector<TEmfEntry> BitmapHandlers() {
    return {
        {U_EMR_BITBLT, PlayBlt},
        {U_EMR_STRETCHBLT, PlayBlt},
        {U_EMR_MASKBLT, PlayMaskBlt},
        {U_EMR_PLGBLT, PlayPlgBlt},
        {U_EMR_SETDIBITSTODEVICE, PlaySetDIBitsToDevice},
        {U_EMR_STRETCHDIBITS, PlayStretchDIBits},
        {U_EMR_ALPHABLEND, PlayAlphaBlend},
        {U_EMR_TRANSPARENTBLT, PlayTransparentBlt},
    };
}

} // namespace metafile::emf
