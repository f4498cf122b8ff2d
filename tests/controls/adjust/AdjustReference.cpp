// SPDX-License-Identifier: GPL-2.0-or-later
#include "AdjustReference.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace {

// Computes the expected result of the colour adjustments pixel by pixel, for tests to compare with
// the control's output. ReferenceAdjust walks the bitmaps and hands each pixel with its noise to
// ReferencePixel, whose steps must stay in their order because each reads the result of the one
// before. Integer divisions cut toward zero, while posterize, split light and grey scale round
// halves to even. The split-light table is filled on first use and then reused.
std::int64_t Clamp(std::int64_t v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Nearest integer, exact halves to the even neighbour.
long double RoundHalfEven(long double y) {
    long double whole = std::floor(y);
    long double fraction = y - whole;
    if (fraction > 0.5L) return whole + 1;
    if (fraction < 0.5L) return whole;
    // 76.5 gives 76 and 77.5 gives 78.
    return std::fmod(whole, 2.0L) == 0 ? whole : whole + 1;
}

int SplitLight(int v) {
    // 255 × sin(π/6) = 127.5 exactly; evaluated in floating point it may land on either
    // side, so the one exact half is written out.
    if (v == 85) return 128;
    return static_cast<int>(
        RoundHalfEven(255.0L * std::sin(v * std::numbers::pi_v<long double> / 510.0L)));
}

const int* SplitLightTable() {
    static int table[256];
    static bool made = false;
    if (!made) {
        for (int v = 0; v < 256; ++v)
            table[v] = SplitLight(v);
        made = true;
    }
    return table;
}

} // namespace

bool HardwareExtendedPrecision() {
    // The count is of significand bits: 53 would mean that long double is no wider than double.
    return std::numeric_limits<long double>::digits == 64;
}

Rgb ReferencePixel(Rgb base, Rgb noise, const TAdjustValues& v) {
    std::int64_t c[3] = {base.r, base.g, base.b};
    const std::int64_t n[3] = {noise.r, noise.g, noise.b};

    // 1. Tone.
    if (v.Posterize != 0) {
        // Results may pass 255 here and are clamped in the sum: with a step of 100, 255 becomes
        // 300 and 150 becomes 200.
        for (auto& x : c)
            x = static_cast<std::int64_t>(
                    RoundHalfEven(static_cast<long double>(x) / v.Posterize)) *
                v.Posterize;
    } else if (v.Solorize != 0) {
        // The average is cut to an integer. At 255 the limit is 0, so {1, 1, 0} with average 0
        // stays and {1, 1, 1} is inverted.
        std::int64_t m = (c[0] + c[1] + c[2]) / 3;
        if (m > 255 - static_cast<std::int64_t>(v.Solorize))
            for (auto& x : c)
                x = 255 - x;
    }

    std::int64_t out[3];
    for (int i = 0; i < 3; ++i) {
        // Every term below starts from this same x, and the sum is clamped once, which also keeps
        // the table index within 0 to 255.
        const std::int64_t x = c[i];
        // 2. Contrast term.
        std::int64_t t = 0;
        if (v.Contrast != 0) {
            // With contrast 100, 200 gives 73 * 100 / 255 = 28 and becomes 228, while 0 gives 49
            // and the sign is turned to push it darker.
            t = (std::llabs(127 - x) * v.Contrast) / 255;
            if (x <= 127) t = -t;
        }
        // 3. Lightness term.
        std::int64_t l = v.Lightness != 0 ? ((255 - x) * v.Lightness) / 255 : 0;
        // 4. Darkness term.
        std::int64_t k = v.Darkness != 0 ? -((x * v.Darkness) / 255) : 0;
        // 5. Sum.
        std::int64_t value = Clamp(x + n[i] + t + l + k + v.Brightness);
        // 6. Split light.
        for (int s = 0; s < v.Splitlight; ++s)
            value = SplitLightTable()[value];
        out[i] = value;
    }

    // 7. Colour.
    if (v.GrayScale) {
        long double y =
            (static_cast<long double>(out[0]) * 0.3L + static_cast<long double>(out[1]) * 0.59L) +
            static_cast<long double>(out[2]) * 0.11L;
        out[0] = out[1] = out[2] = static_cast<std::int64_t>(RoundHalfEven(y));
    } else if (v.Saturation != 0) {
        // Saturation 100 on {200, 100, 0}: the average is 100, 200 becomes 100 * 355 / 255 + 100 =
        // 239, and 0 falls to -39 and is clamped.
        std::int64_t m = (out[0] + out[1] + out[2]) / 3;
        for (auto& x : out)
            x = Clamp(((x - m) * (static_cast<std::int64_t>(v.Saturation) + 255)) / 255 + m);
    }

    // 8. Invert.
    if (v.Invert)
        for (auto& x : out)
            x = 255 - x;
    return {static_cast<int>(out[0]), static_cast<int>(out[1]), static_cast<int>(out[2])};
}

TBitmap ReferenceAdjust(const TBitmap& base, const TBitmap* noise, const TAdjustValues& values) {
    TBitmap out(base.Width(), base.Height(), TPixelFormat::pf24bit);
    for (int y = 0; y < base.Height(); ++y) {
        const std::uint8_t* s = base.ScanLine(y);
        const std::uint8_t* n = noise ? noise->ScanLine(y) : nullptr;
        std::uint8_t* d = out.ScanLine(y);
        for (int x = 0; x < base.Width(); ++x, s += 3, d += 3) {
            // Bytes lie in the order blue, green, red. n is indexed by x because, unlike s and d,
            // it does not advance.
            Rgb grain = n ? Rgb{n[3 * x + 2], n[3 * x + 1], n[3 * x]} : Rgb{};
            Rgb c = ReferencePixel({s[2], s[1], s[0]}, grain, values);
            d[0] = static_cast<std::uint8_t>(c.b);
            d[1] = static_cast<std::uint8_t>(c.g);
            d[2] = static_cast<std::uint8_t>(c.r);
        }
    }
    return out;
}
