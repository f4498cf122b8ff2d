// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "graphics/Bitmap.h"

// Smooths the rectangle from (x1, y1) to (x2, y2), corners put in order and kept one pixel
// inside the border: in place, row by row and left to right, each channel becomes the
// truncated mean of its four direct neighbours, the upper and left ones already smoothed.
// The outermost rows and columns never change. Other formats are made 24-bit.
void AntiAliasRect(TBitmap& bitmap, int x1, int y1, int x2, int y2);

// AntiAliasRect over the whole picture, passes times.
void AntiAliasBitmap(TBitmap& bitmap, int passes);
