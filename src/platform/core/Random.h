// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// The one process-wide pseudo-random generator. Program start seeds it from the
// clock; every user (picture items, noise layers) draws from the same sequence.
void Randomize();
// Seeds the generator with a fixed value, for repeatable tests.
void RandSeed(std::uint64_t seed);
// A uniformly distributed integer with 0 <= result < range; 0 when range <= 0.
int Random(int range);
