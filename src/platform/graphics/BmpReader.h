// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Bitmap.h"
#include "graphics/RasterDecoding.h"

// Reads a Windows or OS/2 bitmap file (.bmp) held in memory.
//
// Headers: OS/2 1.x (12 bytes), OS/2 2.x (16 to 64 bytes), Windows 3 (40), its 52- and
// 56-byte extensions, V4 (108) and V5 (124). Pixels: 1, 2, 4 and 8 bits with a colour
// table, RLE4 and RLE8, 16 and 32 bits with any bit fields (alpha included), 24 bits.
// Embedded JPEG or PNG data, OS/2 Huffman and RLE24 are refused.
//
// What comes out: 1 bit stays 1 bit with its two colours; 2, 4 and 8 bits become 8 bits
// with the file's colour table; 16 bits in 5-5-5 or 5-6-5 stay 15 or 16 bits, other 16-bit
// fields become 24 bits; 24 bits stay 24 bits; 32 bits stay 32 bits, with alpha only when
// the file has an alpha mask and some pixel is not fully transparent. Pixels an RLE
// stream leaves undefined (delta, end of line or end of bitmap escapes) get palette
// index 0, and indexes past the colour table show black.
//
// Throws EInvalidGraphic for anything it cannot read; never reads outside the buffer.
std::unique_ptr<TBitmap> DecodeBmp(const std::uint8_t* data, std::size_t size,
                                   const TDecodeLimits& limits = {});

// The reader registered for "bmp".
std::unique_ptr<TGraphic> ReadBmpPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits = {});
