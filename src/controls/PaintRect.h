// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include <QRect>

// A rectangle as left, top, right and bottom edges; right and bottom lie just outside it,
// so the width is Right - Left. Fitting arithmetic works on edges, which QRect does not.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
    // The same area as a QRect; an inverted rectangle gives an empty one.
    QRect ToQRect() const;
};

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
TRect FitPaintRect(const TFitOptions& options, int pictureWidth, int pictureHeight,
                   int clientWidth, int clientHeight);
