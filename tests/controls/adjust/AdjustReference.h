// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "TestPictures.h"
#include "controls/adjust/Adjustments.h"

// The per-pixel rules written out one after the other, as plainly as they read: 64-bit
// integers where the rules say integers, the hardware's extended precision (long double)
// for grey scale, a literal sine for split light. Slow and obviously right.
Rgb ReferencePixel(Rgb base, Rgb noise, const TAdjustValues& values);

// The reference applied to whole bitmaps (noise may be null).
TBitmap ReferenceAdjust(const TBitmap& base, const TBitmap* noise, const TAdjustValues& values);

// Whether long double is the 64-bit-significand extended format here.
bool HardwareExtendedPrecision();
