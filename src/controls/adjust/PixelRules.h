// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// Small arithmetic rules shared by the adjustment pass and the filters. Bitmaps here are
// 24 bits per pixel, rows from the top, each pixel blue, green, red.

// Limits an integer to 0..255.
constexpr int ClampByte(std::int64_t value) {
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value);
}

// The nearest integer to num / den with exact halves going to the even neighbour,
// for num >= 0 and den > 0.
constexpr std::int64_t DivRoundHalfEven(std::int64_t num, std::int64_t den) {
    std::int64_t q = num / den;
    std::int64_t twice = 2 * (num % den);
    if (twice > den || (twice == den && (q & 1))) ++q;
    return q;
}
