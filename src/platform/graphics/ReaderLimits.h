// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "graphics/Bitmap.h"
#include "graphics/Graphic.h"

// The largest picture the JPEG, PNG, GIF and TIFF readers decode. The fuzzing build lowers
// it so that hostile headers cannot ask for more memory than the fuzzer allows.
#ifdef LUMIVEL_READER_MAX_PIXELS
constexpr std::int64_t kReaderMaxPixels = LUMIVEL_READER_MAX_PIXELS;
#else
constexpr std::int64_t kReaderMaxPixels = kMaxBitmapPixels;
#endif

// Refuses, before anything is allocated, a picture with an empty side or one larger than
// the readers accept.
inline void CheckReaderSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) throw EInvalidGraphic("Bitmap image is not valid");
    if (width > kMaxBitmapSide || height > kMaxBitmapSide || width * height > kReaderMaxPixels)
        throw EInvalidGraphic("Picture too large");
}
