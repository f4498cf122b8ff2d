// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "graphics/Bitmap.h"

// Blurs in place, rows top to bottom and pixels left to right: each channel becomes the
// truncated mean of the four pixels at (x ± d, y ± d), reading the bitmap as it stands
// (rows above and pixels to the left already blurred). Where y − d (x − d) is outside, y (x)
// itself is taken; where y + d (x + d) is outside, H − y (W − x). When d is not smaller
// than the height (width), that leaves row H (column W) for the first row (column); the
// last row (column) is taken instead. A distance of 0 or less changes nothing.
// Other formats are made 24-bit.
void SplitBlurBitmap(TBitmap& bitmap, int distance);

// passes split blurs of distance 3, one after the other.
void GaussianBlurBitmap(TBitmap& bitmap, int passes);
