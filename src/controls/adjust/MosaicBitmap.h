// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "graphics/Bitmap.h"

// Cuts the picture into size × size blocks from the top-left corner (cut short at the right
// and bottom borders) and gives every pixel of a block the colour its top-left pixel had.
// A size of 1 or less leaves the picture as it is. Other formats are made 24-bit.
void MosaicBitmap(TBitmap& bitmap, int size);
