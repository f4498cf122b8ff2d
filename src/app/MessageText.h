// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include <QString>

// A message of the program's lower layers as the user reads it. Every message of the
// program is UTF-8; the program's 8-bit text is only for what goes into PDF strings.
QString MessageText(const std::string& bytes);
