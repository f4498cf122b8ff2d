// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/Graphic.h"

// Drawing at natural size is just StretchDraw into a Width() by Height() rectangle.
void TGraphic::Draw(QPainter& painter, int x, int y) const {
    StretchDraw(painter, QRect(x, y, Width(), Height()));
}
