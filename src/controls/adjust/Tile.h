// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "graphics/Bitmap.h"

// The tiles of count n over a W × H picture: W div n by H div n, at least 10 × 10. When
// both sides come out at 10, the count becomes max(W, H) div 10 (0 for a picture smaller
// than 10 × 10: no tiling). A count of 0 or below gives count 0.
struct TTileLayout {
    int Count = 0;
    int TileWidth = 0;
    int TileHeight = 0;
};
TTileLayout TileLayout(int width, int height, int count);

// Fills dest with a width × height 24-bit copy of source by bilinear interpolation in
// fixed point with 15 fractional bits: steps ((S − 1) × 32768) div D, four integer weights
// that sum to 32768. A source one pixel high (wide) reads its one row (column) for both
// neighbours. A source of another format is read as 24-bit.
void ShrinkBitmap(const TBitmap& source, TBitmap& dest, int width, int height);

// Overdraws picture with copies of source reduced to tileWidth × tileHeight, laid from
// the top-left corner and cut off at the right and bottom borders.
void TileBitmap(TBitmap& picture, const TBitmap& source, int tileWidth, int tileHeight);
