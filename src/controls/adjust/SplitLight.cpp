// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/SplitLight.h"

#include <array>
#include <cmath>
#include <numbers>

const std::uint8_t* SplitLightCurve() {
    static const std::array<std::uint8_t, 256> curve = [] {
        std::array<std::uint8_t, 256> table{};
        for (int v = 0; v < 256; ++v) {
            double y = 255.0 * std::sin(v * std::numbers::pi / 510.0);
            double whole = std::floor(y);
            double fraction = y - whole;
            // The sine of a rational multiple of π is rational only at 0, ±1/2 and ±1
            // (Niven), so the one exact half on this curve is v = 85, where
            // 255 × sin(π/6) = 127.5 and a double lands a few 1e-14 below it. Every other
            // value is more than 0.001 from a half; anything closer is that half.
            int result;
            if (std::fabs(fraction - 0.5) < 1e-6)
                result = static_cast<int>(whole) % 2 == 0 ? static_cast<int>(whole)
                                                          : static_cast<int>(whole) + 1;
            else
                result = static_cast<int>(fraction > 0.5 ? whole + 1 : whole);
            table[v] = static_cast<std::uint8_t>(result);
        }
        return table;
    }();
    return curve.data();
}
