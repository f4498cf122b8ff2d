// SPDX-License-Identifier: GPL-2.0-or-later
// Enhanced metafile records of text, of regions painted with a brush, and of clipping.
#include <uemf.h>

#include "graphics/metafile/EmfRecords.h"

namespace metafile::emf {
namespace {

// One EMRTEXT at t: reference, count, string offset, options, the rectangle unless
// ETO_NO_RECT leaves it out, the offset of the spacing array. Offsets count from the start
// of the record. Returns the size of the structure.
std::size_t PlayTextAt(const TEmfRecord& r, std::size_t t, TPlayer& player, bool wide) {
    // The reference point, the count and the options sit at fixed places, while the field for the
    // spacing offset moves by 16 bytes when a rectangle is present. So dxAt is worked out while
    // reading.
    TTextRun run;
    run.Reference = r.Point(t);
    const std::uint32_t chars = r.U(t + 8);
    const std::uint32_t offString = r.U(t + 12);
    run.Options = r.U(t + 16);
    std::size_t dxAt = t + 20;
    if (!(run.Options & kEtoNoRect)) {
        run.HasRect = true;
        run.Rect = r.Rect(t + 20);
        dxAt += 16;
    }
    const std::uint32_t offDx = r.U(dxAt);
    run.Text =
        wide ? Utf16Text(r, offString, chars) : AnsiText(r, offString, chars, player.State().Font);
    // Dx and Dy hold one entry per character counted in the record, so a text that decodes to
    // another length is emptied. The run still goes to TextOut with its rectangle and options.
    if (run.Text.size() != qsizetype(chars)) run.Text.clear();
    const bool pdy = (run.Options & kEtoPdy) != 0;
    // Counted in 64 bits because twice a large 32-bit count would wrap. The array must fit in the
    // record before Dx and Dy are resized, so a false count cannot cause a huge allocation.
    const std::uint64_t entries = std::uint64_t(chars) * (pdy ? 2 : 1);
    if (offDx && r.B.HasArray(offDx, entries, 4)) {
        run.Dx.resize(chars);
        if (pdy) run.Dy.resize(chars);
        for (std::uint32_t i = 0; i < chars; ++i) {
            // With kEtoPdy the steps come in pairs of 8 bytes: character 3 has its Dx at offDx +
            // 24 and its Dy at offDx + 28. Without it Dx would be at offDx + 12.
            std::size_t at = offDx + 4 * std::size_t(i) * (pdy ? 2 : 1);
            run.Dx[i] = r.I(at);
            if (pdy) run.Dy[i] = r.I(at + 4);
        }
    }
    player.TextOut(run);
    // This gives 24 bytes without the rectangle and 40 with it, and PlayPolyText steps by it to
    // the next string.
    return dxAt + 4 - t;
}

void PlayText(const TEmfRecord& r, TPlayer& player, bool wide) {
    // The mode follows 8 bytes of type and size and 16 of bounds. Two scales fill bytes 28 to 35,
    // which puts the EMRTEXT at 36.
    player.SetGraphicsMode(int(r.U(24)));
    PlayTextAt(r, 36, player, wide);
}

// Bounds, graphics mode, scales, the count of strings, then each string's EMRTEXT.
void PlayPolyText(const TEmfRecord& r, TPlayer& player, bool wide) {
    player.SetGraphicsMode(int(r.U(24)));
    const std::uint32_t strings = r.U(36);
    std::size_t at = 40;
    // 24 bytes is the smallest EMRTEXT, so the loop ends at the end of the record however large
    // the count is, and each turn moves on by at least that much.
    for (std::uint32_t i = 0; i < strings && r.B.Has(at, 24) && !player.Stopped(); ++i)
        at += PlayTextAt(r, at, player, wide);
}

// The characters follow the header, or its optional rectangle, directly. There is no string offset
// and no spacing array, so Dx and Dy stay empty.
void PlaySmallText(const TEmfRecord& r, TPlayer& player) {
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
    // Small characters are decoded with the font selected at this moment, so the records that
    // select it have to be played first.
    run.Text = (run.Options & kEtoSmallChars) ? AnsiText(r, at, chars, player.State().Font)
                                              : Utf16Text(r, at, chars);
    if (run.Text.size() != qsizetype(chars)) run.Text.clear();
    player.TextOut(run);
}

void PlayFillRegion(const TEmfRecord& r, TPlayer& player) {
    std::vector<QRectF> rects;
    TMfBrush stock;
    // The stock variable is passed in to hold a stock brush, so it has to live as long as the
    // pointer is used. Without a brush the region is not even read.
    const TMfBrush* brush = BrushObject(player, r.U(28), stock);
    if (brush && ReadRegion(r, 32, r.U(24), player, rects))
        player.FillRegion(LogicalRects(rects), *brush);
}

void PlayFrameRegion(const TEmfRecord& r, TPlayer& player) {
    std::vector<QRectF> rects;
    TMfBrush stock;
    const TMfBrush* brush = BrushObject(player, r.U(28), stock);
    // The width and height of the frame take bytes 32 to 39, so the region data starts 8 bytes
    // later than in PlayFillRegion.
    if (brush && ReadRegion(r, 40, r.U(24), player, rects))
        player.FrameRegion(LogicalRects(rects), *brush, r.Size(32));
}

void PlayInvertRegion(const TEmfRecord& r, TPlayer& player) {
    std::vector<QRectF> rects;
    // No brush index comes before the region data here, hence 28 instead of 32.
    if (ReadRegion(r, 28, r.U(24), player, rects)) player.InvertRegion(LogicalRects(rects));
}

void PlayPaintRegion(const TEmfRecord& r, TPlayer& player) {
    std::vector<QRectF> rects;
    if (!ReadRegion(r, 28, r.U(24), player, rects)) return;
    // A copy, so that FillRegion does not work with a reference into the state of the player it
    // changes.
    const TMfBrush brush = player.State().Brush;
    player.FillRegion(LogicalRects(rects), brush);
}

void PlaySelectClipRegion(const TEmfRecord& r, TPlayer& player) {
    std::vector<QRectF> rects;
    const std::uint32_t size = r.U(8);
    const int mode = int(r.U(12));
    // Size 0 means that no region is given, which lifts the clip in copy mode. The rectangles are
    // passed on without LogicalRects because they are in device units, and a region that cannot be
    // read leaves the clip as it was.
    if (size == 0)
        player.SelectClipDeviceRects({}, true, mode);
    else if (ReadRegion(r, 16, size, player, rects))
        player.SelectClipDeviceRects(rects, false, mode);
}

} // namespace

std::vector<TEmfEntry> TextAndRegionHandlers() {
    using R = const TEmfRecord&;
    using P = TPlayer&;
    // Lambdas without captures convert to the plain function pointer TEmfHandler, so the A and W
    // records can share one function. Offset 8 is the first field after the type and size.
    return {
        {U_EMR_EXTTEXTOUTA, [](R r, P p) { PlayText(r, p, false); }},
        {U_EMR_EXTTEXTOUTW, [](R r, P p) { PlayText(r, p, true); }},
        {U_EMR_POLYTEXTOUTA, [](R r, P p) { PlayPolyText(r, p, false); }},
        {U_EMR_POLYTEXTOUTW, [](R r, P p) { PlayPolyText(r, p, true); }},
        {U_EMR_SMALLTEXTOUT, PlaySmallText},
        {U_EMR_FILLRGN, PlayFillRegion},
        {U_EMR_FRAMERGN, PlayFrameRegion},
        {U_EMR_INVERTRGN, PlayInvertRegion},
        {U_EMR_PAINTRGN, PlayPaintRegion},
        {U_EMR_EXTSELECTCLIPRGN, PlaySelectClipRegion},
        {U_EMR_SELECTCLIPPATH, [](R r, P p) { p.SelectClipPath(int(r.U(8))); }},
        {U_EMR_OFFSETCLIPRGN, [](R r, P p) { p.OffsetClip(r.Point(8)); }},
        {U_EMR_SETMETARGN, [](R, P p) { p.SetMetaRegion(); }},
        {U_EMR_EXCLUDECLIPRECT, [](R r, P p) { p.ExcludeClipRect(r.Rect(8)); }},
        {U_EMR_INTERSECTCLIPRECT, [](R r, P p) { p.IntersectClipRect(r.Rect(8)); }},
    };
}

} // namespace metafile::emf
