// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// The grey level of a colour: the nearest integer, ties to even, to
// (r × 0.3 + g × 0.59) + b × 0.11 evaluated in extended precision (64-bit significand),
// with the three weights held in that precision. Where the exact sum ends in .5, the
// extended-precision rounding of the products and sums decides whether it lands on the
// half, just below it or just above it; (0, 5, 5) gives 3 and (255, 0, 0) gives 76.
//
// Everywhere else the exact sum is at least 0.01 away from a half, far beyond the
// rounding error, so the level is plain integer arithmetic on 30r + 59g + 11b. The
// few colours that sit on a half are looked up in a table computed once per process by
// an exact emulation of the extended arithmetic (so it does not depend on the
// platform's long double).

// 65536 entries indexed by (r << 8) | g. For a pair (r, g) the blues that put the exact
// sum on a half are congruent modulo 100, so they have distinct b / 100; bit b / 100 is
// set when that colour rounds up.
const std::uint8_t* GreyTieTable();

// For a colour whose exact sum is a half: 1 when its level is one below s50 div 100 (the
// extended arithmetic rounds it down), else 0.
inline int GreyTieDrop(const std::uint8_t* ties, int r, int g, int b) {
    return 1 - ((ties[(r << 8) | g] >> (b / 100)) & 1);
}

// The level for the table above. s50 := 30r + 59g + 11b + 50 is 100 × (exact sum + 0.5).
inline int GreyLevel(const std::uint8_t* ties, int r, int g, int b) {
    int s50 = 30 * r + 59 * g + 11 * b + 50;
    int y = s50 / 100;
    if (s50 == 100 * y) y -= GreyTieDrop(ties, r, g, b);
    return y;
}

// The same sum worked out step by step in emulated extended precision, then rounded to
// the nearest integer with ties to even. Slow: for the table and for checks.
int GreyLevelExtended(int r, int g, int b);
