// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <set>

#include "core/Random.h"

// Checks that Random(n) stays from 0 to n - 1, reaches every value, repeats its sequence after the
// same RandSeed, and gives 0 for 0.
TEST(Random, StaysInRangeAndRepeatsFromASeed) {
    RandSeed(42);
    std::set<int> seen;
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        int r = Random(3);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        seen.insert(r);
        first.push_back(r);
    }
    EXPECT_EQ(seen.size(), 3u);
    RandSeed(42);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Random(3), first[i]);
    EXPECT_EQ(Random(0), 0);
}
