// SPDX-License-Identifier: GPL-2.0-or-later
// Windows metafile records of the drawing state, shapes and text.
#include <algorithm>

#include "graphics/metafile/WmfRecords.h"

namespace metafile::wmf {

// Decodes the state, shape and text records of a Windows metafile into calls on the player. The
// functions take a record and its function code and return true when the code belongs to their
// group, even if the fields could not be read, so a damaged record is dropped and not offered to
// another group. Records of fixed layout go through libUEMF's getters; those of variable length
// are read here at byte offsets counted from the record's start, past its 6-byte header. State set
// by earlier records steers later ones, as the selected font does for text, so records must be
// played in file order.
bool PlayStateRecord(const TWmfRecord& r, std::uint8_t function, TPlayer& player) {
    U_COLORREF colour{};
    U_POINT16 a{}, b{};
    U_RECT16 rect{};
    uint16_t mode = 0;
    int16_t s16 = 0;
    TDcState& st = player.State();
    switch (function) {
    case U_WMR_SETBKCOLOR:
        if (U_WMRSETBKCOLOR_get(r.C(), &colour)) st.BkColor = player.ColorRef(ColorRefOf(colour));
        break;
    case U_WMR_SETTEXTCOLOR:
        if (U_WMRSETTEXTCOLOR_get(r.C(), &colour))
            st.TextColor = player.ColorRef(ColorRefOf(colour));
        break;
    case U_WMR_SETBKMODE:
        // Only 1 means transparent; other values, 0 included, give an opaque background.
        if (U_WMRSETBKMODE_get(r.C(), &mode)) st.BkMode = mode == 1 ? kBkTransparent : kBkOpaque;
        break;
    case U_WMR_SETMAPMODE:
        if (U_WMRSETMAPMODE_get(r.C(), &mode)) player.SetMapMode(mode);
        break;
    case U_WMR_SETROP2:
        if (U_WMRSETROP2_get(r.C(), &mode)) st.Rop2 = mode;
        break;
    case U_WMR_SETPOLYFILLMODE:
        if (U_WMRSETPOLYFILLMODE_get(r.C(), &mode))
            st.PolyFillMode = mode == 2 ? kWinding : kAlternate;
        break;
    case U_WMR_SETSTRETCHBLTMODE:
        if (U_WMRSETSTRETCHBLTMODE_get(r.C(), &mode)) st.StretchMode = mode;
        break;
    case U_WMR_SETTEXTCHAREXTRA:
        // The getter yields an unsigned word, so the cast brings back the sign: 0xFFFE becomes -2,
        // which tightens the text, instead of 65534.
        if (U_WMRSETTEXTCHAREXTRA_get(r.C(), &mode)) st.TextCharExtra = std::int16_t(mode);
        break;
    case U_WMR_SETTEXTALIGN:
        if (U_WMRSETTEXTALIGN_get(r.C(), &mode)) st.TextAlign = mode;
        break;
    case U_WMR_SETWINDOWORG:
        if (U_WMRSETWINDOWORG_get(r.C(), &a)) player.SetWindowOrg(Pt(a));
        break;
    case U_WMR_SETWINDOWEXT:
        if (U_WMRSETWINDOWEXT_get(r.C(), &a)) player.SetWindowExt(Sz(a));
        break;
    case U_WMR_SETVIEWPORTORG:
        if (U_WMRSETVIEWPORTORG_get(r.C(), &a)) player.SetViewportOrg(Pt(a));
        break;
    case U_WMR_SETVIEWPORTEXT:
        if (U_WMRSETVIEWPORTEXT_get(r.C(), &a)) player.SetViewportExt(Sz(a));
        break;
    case U_WMR_OFFSETWINDOWORG:
        if (U_WMROFFSETWINDOWORG_get(r.C(), &a)) player.OffsetWindowOrg(Pt(a));
        break;
    case U_WMR_OFFSETVIEWPORTORG:
        if (U_WMROFFSETVIEWPORTORG_get(r.C(), &a)) player.OffsetViewportOrg(Pt(a));
        break;
    case U_WMR_SCALEWINDOWEXT:
        // The getter fills a with the denominators and b with the numerators, hence b before a for
        // each axis.
        if (U_WMRSCALEWINDOWEXT_get(r.C(), &a, &b)) player.ScaleWindowExt(b.x, a.x, b.y, a.y);
        break;
    case U_WMR_SCALEVIEWPORTEXT:
        if (U_WMRSCALEVIEWPORTEXT_get(r.C(), &a, &b)) player.ScaleViewportExt(b.x, a.x, b.y, a.y);
        break;
    case U_WMR_EXCLUDECLIPRECT:
        if (U_WMREXCLUDECLIPRECT_get(r.C(), &rect)) player.ExcludeClipRect(Box(rect));
        break;
    case U_WMR_INTERSECTCLIPRECT:
        if (U_WMRINTERSECTCLIPRECT_get(r.C(), &rect)) player.IntersectClipRect(Box(rect));
        break;
    case U_WMR_SAVEDC:
        player.SaveDC();
        break;
    case U_WMR_RESTOREDC:
        // Kept signed because GDI counts negative values back from the latest save, -1 being the
        // latest itself.
        if (U_WMRRESTOREDC_get(r.C(), &s16)) player.RestoreDC(s16);
        break;
    case U_WMR_OFFSETCLIPRGN:
        if (U_WMROFFSETCLIPRGN_get(r.C(), &a)) player.OffsetClip(Pt(a));
        break;
    default:
        return false;
    }
    return true;
}

bool PlayShapeRecord(const TWmfRecord& r, std::uint8_t function, TPlayer& player) {
    U_COLORREF colour{};
    U_POINT16 a{}, b{};
    U_RECT16 rect{};
    int16_t s16 = 0, t16 = 0;
    uint32_t rop = 0;
    switch (function) {
    case U_WMR_LINETO:
        if (U_WMRLINETO_get(r.C(), &a)) player.LineTo(Pt(a));
        break;
    case U_WMR_MOVETO:
        if (U_WMRMOVETO_get(r.C(), &a)) player.MoveTo(Pt(a));
        break;
    case U_WMR_ARC:
        if (U_WMRARC_get(r.C(), &a, &b, &rect)) player.Arc(Box(rect), Pt(a), Pt(b));
        break;
    case U_WMR_PIE:
        if (U_WMRPIE_get(r.C(), &a, &b, &rect)) player.Pie(Box(rect), Pt(a), Pt(b));
        break;
    case U_WMR_CHORD:
        if (U_WMRCHORD_get(r.C(), &a, &b, &rect)) player.Chord(Box(rect), Pt(a), Pt(b));
        break;
    case U_WMR_ELLIPSE:
        if (U_WMRELLIPSE_get(r.C(), &rect)) player.Ellipse(Box(rect));
        break;
    case U_WMR_RECTANGLE:
        if (U_WMRRECTANGLE_get(r.C(), &rect)) player.Rectangle(Box(rect));
        break;
    case U_WMR_ROUNDRECT:
        if (U_WMRROUNDRECT_get(r.C(), &s16, &t16, &rect))
            player.RoundRect(Box(rect), QSizeF(s16, t16));
        break;
    case U_WMR_PATBLT:
        if (U_WMRPATBLT_get(r.C(), &a, &b, &rop)) player.PatBlt(QRectF(Pt(a), Sz(b)), rop);
        break;
    case U_WMR_SETPIXEL:
        if (U_WMRSETPIXEL_get(r.C(), &colour, &a))
            player.SetPixel(Pt(a), player.ColorRef(ColorRefOf(colour)));
        break;
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE: {
        // count, then x, y pairs
        if (!r.B.Has(6, 2)) break;
        // A point takes 4 bytes, so a count of 3 needs bytes 8 to 19 of the record.
        std::uint16_t n = r.U16(6);
        std::vector<QPointF> pts = Points(r.From(8), n, player);
        // Points can return fewer than asked for; the shape is then dropped whole instead of being
        // drawn with missing corners.
        if (pts.size() != n) break;
        if (function == U_WMR_POLYGON)
            player.Polygon(pts);
        else
            player.Polyline(pts);
        break;
    }
    case U_WMR_POLYPOLYGON: {
        // polygon count, each polygon's point count, then all points
        if (!r.B.Has(6, 2)) break;
        std::uint16_t polys = r.U16(6);
        // The whole table of counts must lie inside the record before the loop below reads from
        // it.
        if (!r.B.HasArray(8, polys, 2)) break;
        // Points start right after the table. With two polygons of 3 and 4 points the counts sit
        // at 8 and 10, the first polygon at 12 and the second at 12 + 4 * 3 = 24.
        std::size_t at = 8 + 2 * std::size_t(polys);
        std::vector<std::vector<QPointF>> all;
        for (std::uint16_t i = 0; i < polys; ++i) {
            std::uint16_t n = r.U16(8 + 2 * std::size_t(i));
            std::vector<QPointF> pts = Points(r.From(at), n, player);
            // A break here would leave only the loop and still draw the polygons gathered so far;
            // returning drops the whole record yet reports it as handled.
            if (pts.size() != n) return true;
            at += 4 * std::size_t(n);
            all.push_back(std::move(pts));
        }
        player.PolyPolygon(all);
        break;
    }
    default:
        return false;
    }
    return true;
}

// Both cases gather a TTextRun and hand it to TextOut, which does the layout and drawing. The
// current font goes to Text8 with the bytes, so it has to be selected before the text record is
// played.
bool PlayTextRecord(const TWmfRecord& r, std::uint8_t function, TPlayer& player) {
    TDcState& st = player.State();
    switch (function) {
    case U_WMR_TEXTOUT: {
        // count, the characters (padded to 16 bits), y, x
        int length = r.S(6);
        // Rounds up to an even number of bytes: 5 becomes 6 and 4 stays 4. The max keeps a
        // negative length from turning into a huge unsigned size before the next line rejects it.
        std::size_t padded = (std::size_t(std::max(length, 0)) + 1) & ~std::size_t(1);
        if (length <= 0 || !r.B.Has(8, padded + 4)) break;
        TTextRun run;
        // y is stored ahead of x. For 5 characters the text fills bytes 8 to 12, 13 is padding, y
        // is at 14 and x at 16.
        run.Reference = QPointF(r.S(8 + padded + 2), r.S(8 + padded));
        run.Text = Text8(r.B.PartOrEmpty(8, std::size_t(length)), std::size_t(length), st.Font);
        player.TextOut(run);
        break;
    }
    case U_WMR_EXTTEXTOUT: {
        // y, x, count, options, [rectangle], the characters (padded), [advances]
        if (!r.B.Has(6, 8)) break;
        int length = r.S(10);
        std::uint16_t options = r.U16(12);
        // Zero is let through, unlike in the plain text record: TextOut can still fill an opaque
        // rectangle that has no text.
        if (length < 0) break;
        TTextRun run;
        run.Reference = QPointF(r.S(8), r.S(6));
        run.Options = options;
        std::size_t at = 14;
        // The rectangle is stored only when one of these options is set; it then pushes the text
        // from byte 14 to byte 22.
        if (options & (kEtoOpaque | kEtoClipped)) {
            if (!r.B.Has(at, 8)) break;
            run.HasRect = true;
            // The corners may come in either order, as TextOut and DrawTextRun normalize the
            // rectangle before using it.
            run.Rect = QRectF(QPointF(r.S(at), r.S(at + 2)), QPointF(r.S(at + 4), r.S(at + 6)));
            at += 8;
        }
        // Tests the characters without their padding, so an odd-length text at the very end of the
        // record is accepted even if the pad byte is absent.
        if (!r.B.Has(at, std::size_t(length))) break;
        if (length > 0)
            run.Text =
                Text8(r.B.PartOrEmpty(at, std::size_t(length)), std::size_t(length), st.Font);
        at += (std::size_t(length) + 1) & ~std::size_t(1);
        // Advances are optional. Unless one for each byte of text fits, Dx stays empty and
        // MeasureText falls back on the font's own widths. With a rectangle and 5 characters they
        // would take bytes 28 to 37.
        if (r.B.HasArray(at, std::size_t(length), 2)) {
            run.Dx.resize(std::size_t(length));
            for (int i = 0; i < length; ++i)
                run.Dx[std::size_t(i)] = r.S(at + 2 * std::size_t(i));
        }
        player.TextOut(run);
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace metafile::wmf
