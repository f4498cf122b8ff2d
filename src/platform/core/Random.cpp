// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/Random.h"

#include <chrono>

namespace {

// xoshiro256** (Blackman and Vigna): fast and statistically sound; noise layers draw one
// number per channel of a picture, so the generator's speed shows.
struct TGenerator {
    std::uint64_t s[4];

    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    void Seed(std::uint64_t seed) {
        // splitmix64 spreads any seed, 0 included, over the whole state.
        for (auto& word : s) {
            std::uint64_t z = (seed += 0x9E3779B97F4A7C15ULL);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }

    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

TGenerator& Generator() {
    static TGenerator generator = [] {
        TGenerator g{};
        g.Seed(0x4C554D4956454CULL);
        return g;
    }();
    return generator;
}

} // namespace

void Randomize() {
    RandSeed(static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

void RandSeed(std::uint64_t seed) {
    Generator().Seed(seed);
}

int Random(int range) {
    if (range <= 0) return 0;
    // Lemire's multiply-and-shift with rejection: uniform without a division per draw.
    const auto n = static_cast<std::uint32_t>(range);
    std::uint64_t m = (Generator().Next() >> 32) * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) {
        const std::uint32_t threshold = (0u - n) % n;
        while (low < threshold) {
            m = (Generator().Next() >> 32) * n;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(m >> 32);
}
