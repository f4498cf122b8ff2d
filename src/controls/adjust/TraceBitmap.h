// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "graphics/Bitmap.h"

// The fixed 256-colour reduction trace compares pixels by: 3 bits of red, 3 of green and
// 2 of blue (the eye is least sensitive to blue).
constexpr std::uint8_t TraceIndex(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    return static_cast<std::uint8_t>((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6));
}

// Paints black the pixels on the borders between colour regions of the reduced copy.
// One state (whether a first border was found, and the index c0 beyond it) lives through
// the whole run. A step compares pixel P with neighbour Q; when their indices differ, the
// first such step sets c0 to Q's index and paints P, and later steps paint Q when P's
// index is c0 and P otherwise. Each pass sweeps forward (rows 0 .. H − 2, columns
// 0 .. max(0, W − 3), P against its right then its lower neighbour); from the second
// pass on a backward sweep follows (rows H − 1 .. 1, columns W − 1 .. 2, P against its left
// then its upper neighbour). On a picture one column wide there is no right neighbour,
// and that comparison is left out. An intensity below 1 changes nothing. Other formats
// are made 24-bit.
void TraceBitmap(TBitmap& bitmap, int intensity);
