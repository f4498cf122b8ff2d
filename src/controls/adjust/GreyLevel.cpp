// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/GreyLevel.h"

#include <array>

namespace {

using u128 = unsigned __int128;

// Every value below is a non-negative multiple of 2^-67 held exactly as a count of that
// unit: the smallest weight (0.11, in [1/16, 1/8)) has its last significand bit there,
// and the other products and all sums are coarser.
constexpr int kUnitBits = 67;

constexpr int BitLength(u128 x) {
    auto high = static_cast<unsigned long long>(x >> 64);
    auto low = static_cast<unsigned long long>(x);
    if (high) return 128 - __builtin_clzll(high);
    return low ? 64 - __builtin_clzll(low) : 0;
}

// Rounds to 64 significant bits, nearest with ties to even, as the extended format does.
constexpr u128 RoundToExtended(u128 x) {
    int length = BitLength(x);
    if (length <= 64) return x;
    int drop = length - 64;
    u128 kept = x >> drop;
    u128 rest = x & ((u128(1) << drop) - 1);
    u128 half = u128(1) << (drop - 1);
    if (rest > half || (rest == half && (kept & 1))) ++kept;
    return kept << drop;
}

// The extended number nearest to num / den × 2^scale (a 64-bit significand in [2^63, 2^64)),
// as a count of units.
constexpr u128 ExtendedConstant(u128 num, u128 den, int scale) {
    u128 scaled = (num << scale) / den;
    u128 rest = (num << scale) % den;
    if (2 * rest > den || (2 * rest == den && (scaled & 1))) ++scaled;
    return scaled << (kUnitBits - scale);
}

// 0.3 lies in [1/4, 1/2), 0.59 in [1/2, 1), 0.11 in [1/16, 1/8): their last significand
// bits weigh 2^-65, 2^-64 and 2^-67.
constexpr u128 kRedWeight = ExtendedConstant(3, 10, 65);
constexpr u128 kGreenWeight = ExtendedConstant(59, 100, 64);
constexpr u128 kBlueWeight = ExtendedConstant(11, 100, 67);

} // namespace

int GreyLevelExtended(int r, int g, int b) {
    u128 sum = RoundToExtended(RoundToExtended(kRedWeight * static_cast<unsigned>(r)) +
                               RoundToExtended(kGreenWeight * static_cast<unsigned>(g)));
    sum = RoundToExtended(sum + RoundToExtended(kBlueWeight * static_cast<unsigned>(b)));
    u128 whole = sum >> kUnitBits;
    u128 fraction = sum & ((u128(1) << kUnitBits) - 1);
    u128 half = u128(1) << (kUnitBits - 1);
    if (fraction > half || (fraction == half && (whole & 1))) ++whole;
    return static_cast<int>(whole);
}

const std::uint8_t* GreyTieTable() {
    static const std::array<std::uint8_t, 65536> table = [] {
        std::array<std::uint8_t, 65536> bits{};
        for (int r = 0; r < 256; ++r) {
            for (int g = 0; g < 256; ++g) {
                // 11 × 91 = 1001, so 91 inverts 11 modulo 100: the blue putting
                // 30r + 59g + 11b on 50 modulo 100.
                int first = ((91 * (50 - 30 * r - 59 * g)) % 100 + 100) % 100;
                for (int b = first; b < 256; b += 100) {
                    int up = (30 * r + 59 * g + 11 * b + 50) / 100;
                    if (GreyLevelExtended(r, g, b) == up) bits[(r << 8) | g] |= 1 << (b / 100);
                }
            }
        }
        return bits;
    }();
    return table.data();
}
