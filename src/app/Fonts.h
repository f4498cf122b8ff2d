// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QFont>
#include <QStringList>

// The windows' two font families. Heights are character heights in pixels.
//
// "Arial" is Liberation Sans, which has Arial's metrics, so texts fit where they were laid
// out; "MS Sans Serif" is the desktop's sans serif at the same pixel height.
QFont ArialFont(int pixelHeight, bool bold = false);
QFont MsSansSerifFont(int pixelHeight = 11);
