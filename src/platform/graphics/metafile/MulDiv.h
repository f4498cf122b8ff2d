// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

namespace metafile {

// a * b / c as Windows rounds it: to the nearest, halves away from zero; 0 when c is 0.
inline std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) return 0;
    long double v = static_cast<long double>(a) * b / c;
    return static_cast<std::int64_t>(v < 0 ? v - 0.5L : v + 0.5L);
}

} // namespace metafile
