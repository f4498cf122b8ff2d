// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The order in which file managers show names: runs of digits compare by their value
// (photo2 before photo10), the rest without regard to case (A before b).

#include <string>

// Negative, zero or positive as a comes before, with or after b. Names that differ only
// in case or in leading zeros still get a fixed order (their byte order), so that sorting
// a folder always gives the same list.
int NaturalCompare(const std::string& a, const std::string& b);

inline bool NaturalLess(const std::string& a, const std::string& b) {
    return NaturalCompare(a, b) < 0;
}
