// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// The program's 8-bit text is Windows-1252. These are the one conversion point
// between it and UTF-8 (what Qt strings and the file system take).
std::string AnsiToUtf8(const std::string& ansi);
// Characters without a Windows-1252 code become '?'.
std::string Utf8ToAnsi(const std::string& utf8);
