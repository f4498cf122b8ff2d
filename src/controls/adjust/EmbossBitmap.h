// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "graphics/Bitmap.h"

// Embosses in place, top to bottom: each channel becomes (p + 255 − q) div 2 where q is the
// pixel three columns to the right in the row below (directly below in the last three
// columns). The last row is compared with the row above it, already embossed.
// Pictures narrower than 3 columns compare every pixel with the one directly below; a
// single row is compared with an unchanged copy of itself. Other formats are made 24-bit.
void EmbossBitmap(TBitmap& bitmap);
