// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "core/DateTime.h"

// Checks the conversion of dates to day numbers and back, and the replaceable clock behind Now().
TEST(DateTime, EncodesDaysSinceThe30December1899) {
    EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 30, 0, 0, 0, 0}), 0.0);
    // Two days after day 0, plus half a day for noon.
    EXPECT_DOUBLE_EQ(EncodeDateTime({1900, 1, 1, 12, 0, 0, 0}), 2.5);
    EXPECT_DOUBLE_EQ(EncodeDateTime({2024, 1, 31, 0, 0, 0, 0}), 45322.0);
}

TEST(DateTime, DecodeRoundTripsToTheSecond) {
    TDateTimeParts p = DecodeDateTime(EncodeDateTime({2024, 1, 31, 9, 5, 7, 0}));
    EXPECT_EQ(p.Year, 2024);
    EXPECT_EQ(p.Month, 1);
    EXPECT_EQ(p.Day, 31);
    EXPECT_EQ(p.Hour, 9);
    EXPECT_EQ(p.Minute, 5);
    EXPECT_EQ(p.Second, 7);
}

TEST(DateTime, ClockCanBePinned) {
    SetClock([] { return 45322.5; });
    EXPECT_DOUBLE_EQ(Now(), 45322.5);
    // An empty function brings back the real clock, which later tests may rely on.
    SetClock({});
    EXPECT_GT(Now(), 45322.5); // the real clock is past 2024
}
