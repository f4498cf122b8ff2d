// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include <QString>

// A message of the program's lower layers as the user reads it. Those are Windows-1252;
// bytes that are valid UTF-8 throughout (plain ASCII, or a text made in UTF-8) are read as
// UTF-8.
QString MessageText(const std::string& bytes);
