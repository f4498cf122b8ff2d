// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/Objects.h"

namespace metafile {
namespace {

// Makes the predefined brushes, pens, fonts and palette that a metafile may use without creating
// them. StockObject picks by number and returns a fresh value, built by small helpers that change
// a few fields of a default object.
TMfBrush SolidBrush(QColor colour) {
    TMfBrush b;
    b.Color = colour;
    return b;
}

TMfPen SolidPen(QColor colour, std::uint32_t style = kPsSolid) {
    TMfPen p;
    p.Style = style;
    p.Color = colour;
    return p;
}

TMfFont DefaultFont(bool fixed) {
    TMfFont f;
    f.Height = 16;
    f.Face = fixed ? QStringLiteral("Courier New") : QStringLiteral("Arial");
    // The high half names the family that the font code falls back on: 3 is fixed-width and 2 is
    // sans serif, matching the faces above.
    f.PitchAndFamily = fixed ? 0x31 : 0x22;
    return f;
}

} // namespace

TMfObject StockObject(std::uint32_t stock) {
    switch (stock) {
    case kWhiteBrush:
        return SolidBrush(Qt::white);
    case kLtGrayBrush:
        return SolidBrush(QColor(0xC0, 0xC0, 0xC0));
    case kGrayBrush:
        return SolidBrush(QColor(0x80, 0x80, 0x80));
    case kDkGrayBrush:
        return SolidBrush(QColor(0x40, 0x40, 0x40));
    case kBlackBrush:
        return SolidBrush(Qt::black);
    case kNullBrush: {
        TMfBrush b;
        b.Kind = TMfBrushKind::Null;
        return b;
    }
    // The device context's brush and pen get fixed colours here, white and black.
    case kDcBrush:
        return SolidBrush(Qt::white);
    case kWhitePen:
        return SolidPen(Qt::white);
    case kBlackPen:
    case kDcPen:
        return SolidPen(Qt::black);
    case kNullPen:
        return SolidPen(Qt::black, kPsNull);
    case kOemFixedFont:
    case kAnsiFixedFont:
    case kSystemFixedFont:
        return DefaultFont(true);
    case kAnsiVarFont:
    case kSystemFont:
    case kDeviceDefaultFont:
    case kDefaultGuiFont:
        return DefaultFont(false);
    // This palette has no entries, so code that reads them must allow for a null pointer.
    case kDefaultPalette:
        return TMfPalette{};
    default:
        // An unknown number yields the empty alternative, so callers must check which kind they
        // got.
        return std::monostate{};
    }
}

} // namespace metafile
