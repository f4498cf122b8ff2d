// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A rectangle as left, top, right and bottom edges in pixels; right and bottom lie just
// outside it, so the width is Right - Left. Layout and fitting arithmetic work on edges.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};
