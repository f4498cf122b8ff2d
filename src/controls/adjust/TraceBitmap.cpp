// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/TraceBitmap.h"

#include <vector>

// Outlines colour regions in black by comparing neighbouring pixels in a reduced copy and painting
// one pixel of each differing pair. The sweeps share the copy, the found flag and c0, so their
// order affects which side of a border is painted.
void TraceBitmap(TBitmap& bitmap, int intensity) {
    if (intensity < 1) return;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const int width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0) return;
    std::uint8_t* pixels = bitmap.ScanLine(0);
    const std::ptrdiff_t stride = bitmap.BytesPerLine();

    // Indices are taken before painting starts; otherwise freshly blackened pixels would count as
    // new regions.
    std::vector<std::uint8_t> index(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = pixels + y * stride;
        std::uint8_t* m = index.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            m[x] = TraceIndex(p[3 * x], p[3 * x + 1], p[3 * x + 2]);
    }

    bool found = false;
    std::uint8_t c0 = 0;
    auto at = [&](int x, int y) { return static_cast<std::size_t>(y) * width + x; };
    auto paint = [&](int x, int y) {
        std::uint8_t* p = pixels + y * stride + 3 * x;
        p[0] = p[1] = p[2] = 0;
    };
    // If the first border has P = 5 and Q = 9, c0 becomes 9 and P is painted. Later pairs of 5 and
    // 9 paint the 5 in either order, keeping that line on one side.
    auto step = [&](int px, int py, int qx, int qy) {
        const std::uint8_t ip = index[at(px, py)], iq = index[at(qx, qy)];
        if (ip == iq) return;
        if (!found) {
            c0 = iq;
            found = true;
            paint(px, py);
        } else if (ip == c0) {
            paint(qx, qy);
        } else {
            paint(px, py);
        }
    };

    // The index copy never changes and painting is idempotent; once the first border is
    // found the state stays fixed, so a third pass repeats the second step for step.
    const int passes = intensity < 2 ? intensity : 2;
    const int lastColumn = width - 3 > 0 ? width - 3 : 0;
    for (int pass = 1; pass <= passes; ++pass) {
        for (int y = 0; y + 1 < height; ++y)
            for (int x = 0; x <= lastColumn; ++x) {
                if (x + 1 < width) step(x, y, x + 1, y);
                step(x, y, x, y + 1);
            }
        // Coming from the other side, this sweep paints the second pixel of a border where neither
        // index is c0, making that line two pixels thick.
        if (pass > 1)
            for (int y = height - 1; y >= 1; --y)
                for (int x = width - 1; x >= 2; --x) {
                    step(x, y, x - 1, y);
                    step(x, y, x, y - 1);
                }
    }
}
