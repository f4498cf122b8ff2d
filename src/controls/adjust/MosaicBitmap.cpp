// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/MosaicBitmap.h"

#include <cstdint>
#include <cstring>

void MosaicBitmap(TBitmap& bitmap, int size) {
    if (size <= 1) return;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const int width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0) return;
    std::uint8_t* pixels = bitmap.ScanLine(0);
    const std::ptrdiff_t stride = bitmap.BytesPerLine();
    for (int top = 0; top<height; top = height - top> size ? top + size : height) {
        // The block row's first row is filled in place: each block reads its own top-left
        // pixel before writing, and never writes another block's. The other rows copy it.
        std::uint8_t* first = pixels + top * stride;
        for (int left = 0; left<width; left = width - left> size ? left + size : width) {
            const std::uint8_t b = first[3 * left], g = first[3 * left + 1],
                               r = first[3 * left + 2];
            const int end = width - left > size ? left + size : width;
            for (int x = left + 1; x < end; ++x) {
                first[3 * x] = b;
                first[3 * x + 1] = g;
                first[3 * x + 2] = r;
            }
        }
        const int bottom = height - top > size ? top + size : height;
        for (int y = top + 1; y < bottom; ++y)
            std::memcpy(pixels + y * stride, first, static_cast<std::size_t>(width) * 3);
    }
}
