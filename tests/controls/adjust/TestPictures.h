// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "../../support/Sanitized.h"
#include "graphics/Bitmap.h"

// Builds, reads and compares small 24-bit pictures for the tests. Rgb holds plain ints, so
// expected values can be computed without wrapping; PixelAt and SetPixel translate between it and
// the blue, green, red byte order of a row. The picture makers all go through MakeBitmap, which
// asks a callable for each colour.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb PixelAt(const TBitmap& bitmap, int x, int y) {
    const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

inline void SetPixel(TBitmap& bitmap, int x, int y, Rgb c) {
    std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    p[0] = static_cast<std::uint8_t>(c.b);
    p[1] = static_cast<std::uint8_t>(c.g);
    p[2] = static_cast<std::uint8_t>(c.r);
}

template <typename F> TBitmap MakeBitmap(int width, int height, F colour) {
    TBitmap bitmap(width, height, TPixelFormat::pf24bit);
    // Colours are requested row by row from the left, once per pixel, so a callable with state,
    // such as a random generator, gives the same picture each time.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(bitmap, x, y, colour(x, y));
    return bitmap;
}

inline TBitmap FlatBitmap(int width, int height, Rgb c) {
    return MakeBitmap(width, height, [c](int, int) { return c; });
}

inline TBitmap RandomBitmap(int width, int height, unsigned seed) {
    std::mt19937 gen(seed);
    return MakeBitmap(width, height, [&](int, int) {
        // Braces evaluate from left to right, which fixes the draws as red, green, blue for a
        // given seed.
        return Rgb{static_cast<int>(gen() & 255), static_cast<int>(gen() & 255),
                   static_cast<int>(gen() & 255)};
    });
}

// Pixel-for-pixel equality of the visible bytes (row padding excluded).
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < 3 * a.Width(); ++x)
            if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
    return true;
}
