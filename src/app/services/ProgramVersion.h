// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// The program's version, "1.2", as the project's build names it.
const char* ProgramVersion();

// What "--version" prints for PROGRAM: its name and version, then the licence, one line each.
std::string VersionText(const std::string& program);
