// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRgb>

#include "graphics/ByteReader.h"

// Device-independent bitmaps as metafiles carry them: a BITMAPINFO (header, masks, colour
// table) and the pixel rows, either apart (enhanced metafiles) or packed one after the
// other (Windows metafiles). Every read is checked against the bytes given; rows missing
// from short data stay black.
namespace metafile {

struct TDibOptions {
    // The colour table holds 16-bit indexes into the selected logical palette.
    bool PaletteIndexes = false;
    const std::vector<QRgb>* LogicalPalette = nullptr;
    // Keep 32-bit alpha (premultiplied, as alpha blending takes it); otherwise opaque.
    bool KeepAlpha = false;
};

// Decodes the bitmap; a null image when the data is no bitmap we read, is larger than the
// limits or than what is left of pixelBudget (which is reduced by the pixels decoded).
QImage DecodeDib(TByteReader info, TByteReader bits, const TDibOptions& options,
                 std::uint64_t& pixelBudget);
// The same for a packed bitmap, whose rows follow the colour table.
QImage DecodePackedDib(TByteReader packed, const TDibOptions& options, std::uint64_t& pixelBudget);
// The device-dependent bitmap of old Windows metafiles (monochrome or 24/32 bits).
QImage DecodeBitmap16(TByteReader bitmap, std::uint64_t& pixelBudget);

// Bytes of header, masks and colour table of a BITMAPINFO; 0 when it is unreadable.
std::size_t DibInfoSize(TByteReader info, bool paletteIndexes);

} // namespace metafile
