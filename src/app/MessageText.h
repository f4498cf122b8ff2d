// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include <QString>

// A message of the program's lower layers as the user reads it. Every message of the
// program is UTF-8; the program's 8-bit text is only for what goes into PDF strings.
QString MessageText(const std::string& bytes);

// A message laid out as a sentence of a message box: its first letter a capital, a full stop
// at its end when it has no closing mark, and no line break next to a guillemet (the blanks
// inside « » do not break), so that a quoted name is never cut from its marks.
QString AsSentence(const QString& text);
