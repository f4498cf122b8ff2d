// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "core/Rect.h"

#include <cstdint>

#include <QRect>

// The same area as a QRect; an inverted rectangle gives an empty one.
QRect ToQRect(const TRect& r);

// How a picture is fitted into a control: the painting properties of the picture controls.
struct TFitOptions {
    bool Center = true;
    bool Stretch = false;
    bool Proportional = true;
    int ZoomX = 100; // percent
    int ZoomY = 100; // percent
};

// trunc(size * (percent / 100)) computed in x87 extended precision (64-bit significand,
// rounding to nearest), as the zoom has always been computed: 900 pixels at 13 % give 116,
// where double precision would give 117. Emulated with integers so that every platform
// gets the same pixels. Results beyond the int range are clamped to it.
std::int64_t ZoomedSize(int size, int percent);

// Where a picture of the given natural size is drawn in a client area of the given size:
// shrunk with its proportions kept (never enlarged), centred, stretched or at natural size,
// then zoomed by the excess of the zoomed natural size.
TRect FitPaintRect(const TFitOptions& options, int pictureWidth, int pictureHeight, int clientWidth,
                   int clientHeight);
