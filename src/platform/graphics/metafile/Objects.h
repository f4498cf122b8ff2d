// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

// The drawing objects a metafile creates, selects and deletes, as values: selecting an
// object copies it into the drawing state, so deleting it later changes nothing drawn.
namespace metafile {

// Pen style bits, as GDI defines them.
constexpr std::uint32_t kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4,
                        kPsNull = 5, kPsInsideFrame = 6, kPsUserStyle = 7, kPsAlternate = 8,
                        kPsStyleMask = 0x0F, kPsEndCapMask = 0x0F00, kPsEndCapSquare = 0x0100,
                        kPsEndCapFlat = 0x0200, kPsJoinMask = 0xF000, kPsJoinBevel = 0x1000,
                        kPsJoinMiter = 0x2000, kPsGeometric = 0x10000;

struct TMfPen {
    std::uint32_t Style = kPsSolid;
    // Width in logical units; 0 is one pixel of the output whatever the scale.
    double Width = 0;
    QColor Color = Qt::black;
    // Dash and gap lengths of a user style (logical units for geometric pens, pixels else).
    std::vector<double> Dashes;
    bool IsNull() const { return (Style & kPsStyleMask) == kPsNull; }
};

enum class TMfBrushKind { Solid, Null, Hatched, Pattern, MonoPattern };

struct TMfBrush {
    TMfBrushKind Kind = TMfBrushKind::Solid;
    QColor Color = Qt::white;
    int Hatch = 0;  // HS_HORIZONTAL .. HS_DIAGCROSS
    QImage Pattern; // a colour pattern; for MonoPattern a 1-bit image drawn in text and
                    // background colours
};

struct TMfFont {
    int Height = 0; // < 0: character height, > 0: cell height, 0: default; logical units
    int Width = 0;
    int Escapement = 0; // tenths of a degree, counter-clockwise
    int Weight = 400;
    bool Italic = false, Underline = false, StrikeOut = false;
    int CharSet = 1;
    int PitchAndFamily = 0;
    QString Face;
};

// Shared: a palette selected into many saved states is held once.
struct TMfPalette {
    std::shared_ptr<const std::vector<QRgb>> Entries;
};

// A region object of Windows metafiles: rectangles in logical units.
struct TMfRegion {
    std::vector<QRect> Rects;
};

using TMfObject = std::variant<std::monostate, TMfPen, TMfBrush, TMfFont, TMfPalette, TMfRegion>;

// Stock objects (the index of a stock object has its high bit set in enhanced metafiles).
enum TStockObject : std::uint32_t {
    kWhiteBrush = 0,
    kLtGrayBrush = 1,
    kGrayBrush = 2,
    kDkGrayBrush = 3,
    kBlackBrush = 4,
    kNullBrush = 5,
    kWhitePen = 6,
    kBlackPen = 7,
    kNullPen = 8,
    kOemFixedFont = 10,
    kAnsiFixedFont = 11,
    kAnsiVarFont = 12,
    kSystemFont = 13,
    kDeviceDefaultFont = 14,
    kDefaultPalette = 15,
    kSystemFixedFont = 16,
    kDefaultGuiFont = 17,
    kDcBrush = 18,
    kDcPen = 19
};
TMfObject StockObject(std::uint32_t stock);

} // namespace metafile
