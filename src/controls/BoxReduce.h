// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QImage>

// Shrinks a 24-bit blue-green-red image by whole factors: each output pixel is the rounded
// average of a factorX x factorY block of input pixels (blocks at the right and bottom
// edges may be smaller and are averaged over what they hold). The result is 32-bit RGB,
// ceil(width / factorX) x ceil(height / factorY).
//
// Used before a smooth scaling of large photos: it reads each input pixel once with integer
// sums, where a general smooth scaler spends far longer per input pixel on 24-bit rows.
QImage BoxReduceBgr(const QImage& bgr, int factorX, int factorY);
