// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "core/AnsiText.h"

// Checks the conversion between Windows-1252 and UTF-8 with one table read in both directions,
// then a character that has no place in the smaller set.
TEST(AnsiText, ConvertsBothWays) {
    struct Case {
        std::string ansi, utf8;
    } cases[] = {
        {"abc", "abc"},           {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"}, // été
        {"\x80", "\xE2\x82\xAC"},                                     // euro sign
        {"\x9C", "\xC5\x93"},                                         // oe ligature
        {"\xA0", "\xC2\xA0"},                                         // no-break space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
    }
    // Three bytes but one character, hence a single question mark.
    EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "?"); // a character outside Windows-1252
}
