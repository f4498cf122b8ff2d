// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "graphics/Bitmap.h"

// Makes layer a width × height 24-bit bitmap of noise bytes from the process-wide
// generator, row by row from the top and left to right. Each draw is
// ClampByte(Random(N) − N div 2), so about half the bytes are 0 and the layer only
// brightens. Colour noise draws red, then green, then blue for each pixel; mono noise
// draws once and writes all three channels.
void FillNoiseLayer(TBitmap& layer, int width, int height, int amplitude, bool mono);
