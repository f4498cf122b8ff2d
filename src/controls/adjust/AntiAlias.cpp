// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/AntiAlias.h"

#include <algorithm>
#include <cstdint>
#include <utility>

// Smooths a bitmap in place by averaging direct neighbours, either within a rectangle or over the
// whole picture several times. Each pass reads what the pass before it wrote, so the smoothing
// spreads further with every pass.
void AntiAliasRect(TBitmap& bitmap, int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const int width = bitmap.Width(), height = bitmap.Height();
    // Clamping follows the swap, so x1 and y1 are the smaller corners. A picture 2 pixels wide
    // gives x1 = 1 and x2 = 0: it is converted to 24-bit, then left alone.
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::min(x2, width - 2);
    y2 = std::min(y2, height - 2);
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    if (x1 > x2 || y1 > y2) return;
    std::uint8_t* pixels = bitmap.ScanLine(0);
    const std::ptrdiff_t stride = bitmap.BytesPerLine();
    for (int y = y1; y <= y2; ++y) {
        std::uint8_t* p = pixels + y * stride;
        const std::uint8_t* up = p - stride;
        const std::uint8_t* down = p + stride;
        // The left neighbour is the value just written: it is carried in registers.
        int lb = p[3 * (x1 - 1)], lg = p[3 * (x1 - 1) + 1], lr = p[3 * (x1 - 1) + 2];
        for (int x = x1; x <= x2; ++x) {
            const int i = 3 * x;
            // Four bytes sum to at most 1020, so the shifted result fits a byte: 10 + 20 + 31 + 40
            // = 101 gives 25.
            lb = (up[i] + down[i] + lb + p[i + 3]) >> 2;
            lg = (up[i + 1] + down[i + 1] + lg + p[i + 4]) >> 2;
            lr = (up[i + 2] + down[i + 2] + lr + p[i + 5]) >> 2;
            p[i] = static_cast<std::uint8_t>(lb);
            p[i + 1] = static_cast<std::uint8_t>(lg);
            p[i + 2] = static_cast<std::uint8_t>(lr);
        }
    }
}

// With passes at 0 or below nothing happens, not even the format conversion.
void AntiAliasBitmap(TBitmap& bitmap, int passes) {
    for (int i = 0; i < passes; ++i)
        AntiAliasRect(bitmap, 0, 0, bitmap.Width(), bitmap.Height());
}
