// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How the program's messages name several files, in the windows and in lumivel-pdf alike.

#include <cstddef>
#include <string>
#include <vector>

// The names a message lists before it only counts the others.
inline constexpr std::size_t kNamesListed = 5;

// "a", "a et b", "a, b et c", ... and past kNamesListed names "a, b, c, d, e et 3 autres"
// ("et 1 autre" for one more); empty for none. The names are taken as they are given (quoted,
// shortened or not).
std::string NameList(const std::vector<std::string>& names);
