// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Bitmap.h"
#include "graphics/RasterDecoding.h"

// Reads a ZSoft Paintbrush file (.pcx) held in memory, run-length encoded or raw:
// 1 bit (black and white, whatever the header palette holds), 2 and 4 bits packed in one
// plane, 1 bit in 2 to 4 planes (the header's 16-colour EGA palette; the standard EGA
// colours for version 2.8 files without palette), 8 bits with the 256-colour palette at
// the end of the file (greyscale without it), and 8 bits in 3 or 4 planes (24-bit colour,
// alpha). The size comes from the window Xmin..Xmax, Ymin..Ymax; rows may be padded to
// any byte count, odd ones included, and runs may cross rows.
//
// What comes out: 1 bit stays 1 bit, 2 and 4 bits and the planar forms become 8 bits with
// their palette, 8 bits stay 8 bits, 3 planes become 24 bits, 4 planes 32 bits with alpha.
//
// Throws EInvalidGraphic for anything it cannot read; never reads outside the buffer.
std::unique_ptr<TBitmap> DecodePcx(const std::uint8_t* data, std::size_t size,
                                   const TDecodeLimits& limits = {});

// The reader registered for "pcx".
std::unique_ptr<TGraphic> ReadPcxPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits = {});
