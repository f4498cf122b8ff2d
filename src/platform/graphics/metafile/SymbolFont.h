// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

namespace metafile {

// Whether text in this face is coded in the Symbol font's own 8-bit table (Greek letters
// and mathematical signs) rather than in a text code page. Windows picks the Symbol font
// by its name whatever character set the metafile asks for.
bool IsSymbolFace(const QString& face);
// Recodes text of the Symbol font (bytes, or the U+F020..U+F0FF forms Unicode text uses
// for them) to the Unicode characters the glyphs show, so that any font can draw them.
QString SymbolToUnicode(const QString& text);

} // namespace metafile
