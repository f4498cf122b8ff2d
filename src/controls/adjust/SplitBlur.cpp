// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/SplitBlur.h"

#include <cstdint>

namespace {

// The rows (or columns) read for position i of n at distance d.
inline int Before(int i, int d) {
    return i >= d ? i - d : i;
}
inline int After(int i, int d, int n) {
    int j = d < n - i ? i + d : n - i;
    return j < n ? j : n - 1;
}

inline std::uint8_t Mean4(int a, int b, int c, int d) {
    return static_cast<std::uint8_t>((a + b + c + d) >> 2);
}

// A row that reads itself: pixel by pixel, exactly in the order of the rule.
// up or down is p itself here.
void BlurRowInOrder(std::uint8_t* p, const std::uint8_t* up, const std::uint8_t* down, int width,
                    int d) {
    for (int x = 0; x < width; ++x) {
        const int a = 3 * Before(x, d), b = 3 * After(x, d, width);
        for (int c = 0; c < 3; ++c)
            p[3 * x + c] = Mean4(up[a + c], down[a + c], up[b + c], down[b + c]);
    }
}

// A row whose upper and lower rows are other rows: nothing it reads changes while it is
// written, so the middle, where both columns are x ± d, is a plain vector loop.
void BlurRowApart(std::uint8_t* __restrict p, const std::uint8_t* __restrict up,
                  const std::uint8_t* __restrict down, int width, int d) {
    auto edge = [&](int x) {
        const int a = 3 * Before(x, d), b = 3 * After(x, d, width);
        for (int c = 0; c < 3; ++c)
            p[3 * x + c] = Mean4(up[a + c], down[a + c], up[b + c], down[b + c]);
    };
    const int middleBegin = d < width ? d : width;
    const int middleEnd = d < width - d ? width - d : middleBegin;
    for (int x = 0; x < middleBegin; ++x)
        edge(x);
    const int shift = 3 * d;
    for (int i = 3 * middleBegin; i < 3 * middleEnd; ++i)
        p[i] = Mean4(up[i - shift], down[i - shift], up[i + shift], down[i + shift]);
    for (int x = middleEnd; x < width; ++x)
        edge(x);
}

} // namespace

void SplitBlurBitmap(TBitmap& bitmap, int distance) {
    if (distance <= 0) return;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const int width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0) return;
    std::uint8_t* pixels = bitmap.ScanLine(0);
    const std::ptrdiff_t stride = bitmap.BytesPerLine();
    const int d = distance;
    for (int y = 0; y < height; ++y) {
        const int u = Before(y, d), l = After(y, d, height);
        std::uint8_t* p = pixels + y * stride;
        const std::uint8_t* up = pixels + u * stride;
        const std::uint8_t* down = pixels + l * stride;
        if (u == y || l == y)
            BlurRowInOrder(p, up, down, width, d);
        else
            BlurRowApart(p, up, down, width, d);
    }
}

void GaussianBlurBitmap(TBitmap& bitmap, int passes) {
    for (int i = 0; i < passes; ++i)
        SplitBlurBitmap(bitmap, 3);
}
