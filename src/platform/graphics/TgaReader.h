// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Bitmap.h"
#include "graphics/RasterDecoding.h"

// Reads a Truevision Targa file (.tga) held in memory: colour-mapped (8- or 16-bit
// indexes into a 15-, 16-, 24- or 32-bit colour map), true colour in 15, 16, 24 and 32
// bits, greyscale in 8 bits (16 with alpha), each raw or run-length encoded (runs may
// cross rows), with the origin in any corner.
//
// What comes out: colour-mapped pictures with 8-bit indexes and greyscale without alpha
// become 8-bit bitmaps with their palette; 15- and 16-bit colours without alpha become
// 15-bit bitmaps; 24 bits stay 24 bits; 32 bits without alpha become 32-bit bitmaps; any
// picture with alpha becomes 32 bits with alpha. Alpha counts when the header gives
// attribute bits and the TGA 2.0 extension area (if any) does not say otherwise; a
// picture whose alpha is 0 everywhere is taken as opaque.
//
// Throws EInvalidGraphic for anything it cannot read; never reads outside the buffer.
std::unique_ptr<TBitmap> DecodeTga(const std::uint8_t* data, std::size_t size,
                                   const TDecodeLimits& limits = {});

// The reader registered for "tga".
std::unique_ptr<TGraphic> ReadTgaPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits = {});
