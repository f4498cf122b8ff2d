// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/Random.h"

#include <chrono>
#include <random>

namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 generator(0x4C554D4956454CULL);
    return generator;
}
} // namespace

void Randomize() {
    RandSeed(static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

void RandSeed(std::uint64_t seed) { Generator().seed(seed); }

int Random(int range) {
    if (range <= 0) return 0;
    std::uniform_int_distribution<int> pick(0, range - 1);
    return pick(Generator());
}
