// SPDX-License-Identifier: GPL-2.0-or-later
// Enhanced metafile records of the drawing state and of objects, and the table of every
// record's handler.
#include <algorithm>
#include <array>
#include <cmath>

#include <uemf.h>

#include "graphics/metafile/EmfRecords.h"
#include "graphics/metafile/Limits.h"

namespace metafile::emf {
namespace {

// Turns records that set drawing state or manage objects into calls on the player, and joins the
// handlers of all groups into one table looked up by record type. The create handlers decode a
// pen, brush, palette or font and store it under the index at offset 8. Later records select,
// change or delete it by that same index, so records must be played in file order. State records
// write to the player's State or call one of its setters. EmfHandler gathers the groups on its
// first call and answers later ones from the same table.
void CreatePen(const TEmfRecord& r, TPlayer& player) {
    TMfPen pen;
    pen.Style = r.U(12);
    // Converted to double before the sign is dropped, since the lowest 32-bit integer has no
    // positive counterpart. The width is the x of a point; its y, at offset 20, is not used.
    pen.Width = std::abs(double(r.I(16)));
    pen.Color = player.ColorRef(r.U(24));
    player.SetObject(r.U(8), pen);
}

void ExtCreatePen(const TEmfRecord& r, TPlayer& player) {
    TMfPen pen;
    pen.Style = r.U(28);
    pen.Width = (pen.Style & kPsGeometric) ? double(r.U(32)) : 0; // cosmetic pens are one pixel
    // A pen whose brush is null draws nothing. Only the style bits are replaced, so flags such as
    // geometric stay set.
    if (r.U(36) == U_BS_NULL) pen.Style = (pen.Style & ~kPsStyleMask) | kPsNull;
    pen.Color = player.ColorRef(r.U(40));
    // The count is capped before the bounds check, so a record that claims 40 dashes still gives
    // its first 16 if those fit.
    std::uint32_t n = std::min<std::uint32_t>(r.U(48), 16);
    if ((pen.Style & kPsStyleMask) == kPsUserStyle && r.B.HasArray(52, n, 4))
        for (std::uint32_t i = 0; i < n; ++i)
            pen.Dashes.push_back(double(r.U(52 + 4 * std::size_t(i))));
    // A user style without dash lengths has no pattern to draw. Clearing the style bits leaves
    // style 0, a solid line, and keeps the other flags.
    if ((pen.Style & kPsStyleMask) == kPsUserStyle && pen.Dashes.empty())
        pen.Style &= ~kPsStyleMask;
    player.SetObject(r.U(8), pen);
}

// Styles other than null and hatched leave the brush kind at its default and keep just the colour.
void CreateBrush(const TEmfRecord& r, TPlayer& player) {
    TMfBrush b;
    std::uint32_t style = r.U(12);
    b.Color = player.ColorRef(r.U(16));
    if (style == U_BS_NULL)
        b.Kind = TMfBrushKind::Null;
    else if (style == U_BS_HATCHED) {
        b.Kind = TMfBrushKind::Hatched;
        b.Hatch = int(r.U(20));
        // The hatch patterns are numbered 0 to 5, so a number such as 6 gives a solid brush of the
        // same colour.
        if (b.Hatch > 5) b.Kind = TMfBrushKind::Solid;
    }
    player.SetObject(r.U(8), b);
}

void CreatePalette(const TEmfRecord& r, TPlayer& player) {
    std::uint16_t n = r.B.LEOrZero<std::uint16_t>(14);
    // All checks run before the allocation, and the budget is charged last, only for a palette
    // that is valid otherwise.
    if (n > kMaxPaletteEntries || !r.B.HasArray(16, n, 4) || !player.SpendPoints(n)) return;
    auto entries = std::make_shared<std::vector<QRgb>>();
    for (std::uint16_t i = 0; i < n; ++i) {
        const std::uint8_t* e = r.B.Data() + 16 + 4 * std::size_t(i);
        // Each entry is red, green, blue and a flag byte; the flag is dropped.
        entries->push_back(qRgb(e[0], e[1], e[2]));
    }
    player.SetObject(r.U(8), TMfPalette{entries});
}

// Builds a changed copy and stores it under the same index instead of editing in place. The
// entries are held by a shared pointer, so another holder of the old palette keeps its colours.
void SetPaletteEntries(const TEmfRecord& r, TPlayer& player) {
    const TMfObject* object = player.Object(r.U(8));
    // An index with no object, or with one of another kind, makes the record do nothing.
    const auto* palette = object ? std::get_if<TMfPalette>(object) : nullptr;
    if (!palette) return;
    std::uint32_t start = r.U(12), n = r.U(16);
    // Start is tested first so that the subtraction cannot wrap. With start 4090 only 6 entries
    // remain below the limit of 4096, so a count of 10 is refused.
    if (start > kMaxPaletteEntries || n > kMaxPaletteEntries - start || !r.B.HasArray(20, n, 4) ||
        !player.SpendPoints(std::uint64_t(start) + n))
        return;
    auto entries = std::make_shared<std::vector<QRgb>>(palette->Entries ? *palette->Entries
                                                                        : std::vector<QRgb>());
    // A start past the end leaves a gap, which is filled with black. Two entries with start 5 and
    // count 3 grow to eight, and entries 2 to 4 are black.
    if (entries->size() < start + n) entries->resize(start + n, qRgb(0, 0, 0));
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = r.B.Data() + 20 + 4 * std::size_t(i);
        (*entries)[start + i] = qRgb(e[0], e[1], e[2]);
    }
    player.SetObject(r.U(8), TMfPalette{entries});
}

void SetMiterLimit(const TEmfRecord& r, TPlayer& player) {
    // Written as an integer by the format and as a float by some programs.
    const std::uint32_t raw = r.U(8);
    // The bits of a float limit make a huge integer: 10.0 is stored as 0x41200000, far above 1000.
    // Values up to 1000 can therefore be taken as integers.
    const double limit = raw <= 1000 ? double(raw) : double(r.F(8));
    // Infinity, NaN and limits below 1 are ignored, and the previous limit stays in force.
    if (std::isfinite(limit) && limit >= 1) player.State().MiterLimit = limit;
}

// Both pattern brush records share one layout, so the type only decides whether the pattern is
// treated as monochrome.
void CreatePatternBrush(const TEmfRecord& r, TPlayer& player) {
    QImage image = RecordDib(r, 16, 20, 24, 28, r.U(12), player);
    player.SetObject(r.U(8), PatternBrush(image, r.Type == U_EMR_CREATEMONOBRUSH));
}

} // namespace

// Modes with two meanings test for one value and let all others take the second: only 1 makes the
// background transparent, and only 2 selects winding fill. The mode of MODIFYWORLDTRANSFORM is at
// 32 because six floats from offset 8 fill 24 bytes.
std::vector<TEmfEntry> StateHandlers() {
    using R = const TEmfRecord&;
    using P = TPlayer&;
    return {
        {U_EMR_SETWINDOWEXTEX, [](R r, P p) { p.SetWindowExt(r.Size(8)); }},
        {U_EMR_SETWINDOWORGEX, [](R r, P p) { p.SetWindowOrg(r.Point(8)); }},
        {U_EMR_SETVIEWPORTEXTEX, [](R r, P p) { p.SetViewportExt(r.Size(8)); }},
        {U_EMR_SETVIEWPORTORGEX, [](R r, P p) { p.SetViewportOrg(r.Point(8)); }},
        {U_EMR_SCALEVIEWPORTEXTEX,
         [](R r, P p) { p.ScaleViewportExt(r.I(8), r.I(12), r.I(16), r.I(20)); }},
        {U_EMR_SCALEWINDOWEXTEX,
         [](R r, P p) { p.ScaleWindowExt(r.I(8), r.I(12), r.I(16), r.I(20)); }},
        {U_EMR_SETMAPMODE, [](R r, P p) { p.SetMapMode(int(r.U(8))); }},
        {U_EMR_SETWORLDTRANSFORM, [](R r, P p) { p.SetWorldTransform(r.Xform(8)); }},
        {U_EMR_MODIFYWORLDTRANSFORM,
         [](R r, P p) { p.ModifyWorldTransform(r.Xform(8), int(r.U(32))); }},
        {U_EMR_SETBKMODE,
         [](R r, P p) { p.State().BkMode = r.U(8) == 1 ? kBkTransparent : kBkOpaque; }},
        {U_EMR_SETPOLYFILLMODE,
         [](R r, P p) { p.State().PolyFillMode = r.U(8) == 2 ? kWinding : kAlternate; }},
        {U_EMR_SETROP2, [](R r, P p) { p.State().Rop2 = int(r.U(8)); }},
        {U_EMR_SETSTRETCHBLTMODE, [](R r, P p) { p.State().StretchMode = int(r.U(8)); }},
        {U_EMR_SETTEXTALIGN, [](R r, P p) { p.State().TextAlign = r.U(8); }},
        {U_EMR_SETTEXTCOLOR, [](R r, P p) { p.State().TextColor = p.ColorRef(r.U(8)); }},
        {U_EMR_SETBKCOLOR, [](R r, P p) { p.State().BkColor = p.ColorRef(r.U(8)); }},
        {U_EMR_SETARCDIRECTION, [](R r, P p) { p.State().Clockwise = r.U(8) == U_AD_CLOCKWISE; }},
        {U_EMR_SETMITERLIMIT, SetMiterLimit},
        {U_EMR_SAVEDC, [](R, P p) { p.SaveDC(); }},
        {U_EMR_RESTOREDC, [](R r, P p) { p.RestoreDC(r.I(8)); }},
    };
}

// Palettes live in the same object table as pens, brushes and fonts, so selecting one goes through
// SelectObject too.
std::vector<TEmfEntry> ObjectHandlers() {
    using R = const TEmfRecord&;
    using P = TPlayer&;
    return {
        {U_EMR_SELECTOBJECT, [](R r, P p) { p.SelectObject(r.U(8)); }},
        {U_EMR_SELECTPALETTE, [](R r, P p) { p.SelectObject(r.U(8)); }},
        {U_EMR_DELETEOBJECT, [](R r, P p) { p.DeleteObject(r.U(8)); }},
        {U_EMR_CREATEPEN, CreatePen},
        {U_EMR_EXTCREATEPEN, ExtCreatePen},
        {U_EMR_CREATEBRUSHINDIRECT, CreateBrush},
        {U_EMR_CREATEMONOBRUSH, CreatePatternBrush},
        {U_EMR_CREATEDIBPATTERNBRUSHPT, CreatePatternBrush},
        {U_EMR_CREATEPALETTE, CreatePalette},
        {U_EMR_SETPALETTEENTRIES, SetPaletteEntries},
        {U_EMR_EXTCREATEFONTINDIRECTW, [](R r, P p) { p.SetObject(r.U(8), ReadLogFont(r, 12)); }},
    };
}

TEmfHandler EmfHandler(std::uint32_t type) {
    // Built once, when first needed. The braces set every slot to null, so a type that no group
    // lists has no handler.
    static const std::array<TEmfHandler, U_EMR_MAX + 1> table = [] {
        std::array<TEmfHandler, U_EMR_MAX + 1> t{};
        // If two groups listed the same type, the later one in this order would win.
        for (auto group :
             {ShapeHandlers, BitmapHandlers, TextAndRegionHandlers, StateHandlers, ObjectHandlers})
            for (const TEmfEntry& e : group())
                t[e.Type] = e.Play;
        return t;
    }();
    // The type is read from the file and can be any 32-bit number, so it is checked before it
    // indexes the table.
    return type < table.size() ? table[type] : nullptr;
}

} // namespace metafile::emf
