// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/PaintRect.h"

#include <algorithm>
#include <bit>
#include <limits>

// Computes where a picture lands inside a control, fitting first and zooming second. FitPaintRect
// places the picture, then asks ZoomedSize how far each natural side is from its zoomed length and
// moves the edges by that difference. ZoomedSize works out the percentage in integers through
// PercentFactor and RoundToExtended, which carry a 64-bit significand and a binary exponent.
// TRect's right and bottom edges are exclusive, so ToQRect passes on widths and heights rather
// than corner points.
QRect ToQRect(const TRect& r) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return QRect(r.Left, r.Top, 0, 0);
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

namespace {

using u128 = unsigned __int128;

// A positive value significand * 2^exponent.
struct TExtended {
    std::uint64_t Significand = 0;
    int Exponent = 0;
};

int BitLength(u128 n) {
    const auto high = static_cast<std::uint64_t>(n >> 64);
    if (high) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(n));
}

// n * 2^exponent rounded to a 64-bit significand, ties to even. The lowest bit of n may be
// a sticky bit standing for a non-zero remainder below it.
TExtended RoundToExtended(u128 n, int exponent) {
    const int bits = BitLength(n);
    // Short values are already exact; going on with them would shift by a negative count when half
    // is formed.
    if (bits <= 64) return {static_cast<std::uint64_t>(n), exponent};
    const int shift = bits - 64;
    u128 kept = n >> shift;
    const u128 rest = n & ((u128(1) << shift) - 1);
    const u128 half = u128(1) << (shift - 1);
    if (rest > half || (rest == half && (kept & 1))) {
        ++kept;
        // Rounding up a significand of 64 one bits carries into bit 64, so it is halved to 2^63
        // and the exponent makes up for it.
        if (kept >> 64) {
            kept >>= 1;
            ++exponent;
        }
    }
    return {static_cast<std::uint64_t>(kept), exponent + shift};
}

// |percent| / 100 as the extended division gives it.
TExtended PercentFactor(std::uint32_t magnitude) {
    // Scale so that the quotient carries well over 64 bits before rounding.
    const int scale = 80 - BitLength(magnitude);
    // The numerator is 80 bits long for every magnitude, which leaves the quotient at least 73
    // bits. For 100 %, scale is 73, the quotient is 2^73 and the result is 2^63 * 2^-63, exactly
    // 1.
    const u128 numerator = u128(magnitude) << scale;
    const u128 quotient = numerator / 100;
    const bool inexact = numerator % 100 != 0;
    // The doubled quotient makes room for the sticky bit, hence the extra -1 in the exponent.
    // Without that bit a value just above a tie would be rounded as a tie.
    return RoundToExtended((quotient << 1) | (inexact ? 1 : 0), -scale - 1);
}

} // namespace

std::int64_t ZoomedSize(int size, int percent) {
    if (size == 0 || percent == 0) return 0;
    const bool negative = (size < 0) != (percent < 0);
    // Widening before the negation admits the smallest int, whose magnitude 2147483648 fits the
    // unsigned type only.
    const auto sizeMagnitude = static_cast<std::uint32_t>(size < 0 ? -std::int64_t(size) : size);
    const auto percentMagnitude =
        static_cast<std::uint32_t>(percent < 0 ? -std::int64_t(percent) : percent);

    const TExtended factor = PercentFactor(percentMagnitude);
    const TExtended product =
        RoundToExtended(u128(sizeMagnitude) * factor.Significand, factor.Exponent);

    constexpr std::int64_t limit = std::numeric_limits<int>::max();
    std::int64_t magnitude;
    if (product.Exponent >= 0) {
        const int room = 64 - BitLength(product.Significand);
        magnitude = product.Exponent >= room ||
                            (u128(product.Significand) << product.Exponent) > u128(limit)
                        ? limit
                        : static_cast<std::int64_t>(product.Significand << product.Exponent);
    } else if (product.Exponent <= -64) {
        // The value is below 1, and shifting a 64-bit number by 64 or more is undefined. One pixel
        // at 1 % comes here with exponent -70.
        magnitude = 0;
    } else {
        // The shift drops the fraction, and as the sign is applied afterwards, negative results
        // are also cut towards zero.
        magnitude = static_cast<std::int64_t>(
            std::min<std::uint64_t>(product.Significand >> -product.Exponent, limit));
    }
    return negative ? -magnitude : magnitude;
}

namespace {

// Keeps zoom excesses small enough that adding them to edges cannot overflow.
int ClampExcess(std::int64_t excess) {
    constexpr std::int64_t bound = std::numeric_limits<int>::max() / 4;
    return static_cast<int>(std::clamp(excess, -bound, bound));
}

} // namespace

TRect FitPaintRect(const TFitOptions& options, int pictureWidth, int pictureHeight, int clientWidth,
                   int clientHeight) {
    int w = pictureWidth;
    int h = pictureHeight;
    const int cw = clientWidth;
    const int ch = clientHeight;

    if (options.Proportional && (w > cw || h > ch)) {
        // A zero side would give an aspect of zero or a division by zero, so the client size is
        // taken instead.
        if (w <= 0 || h <= 0) {
            w = cw;
            h = ch;
        } else {
            const double aspect = double(w) / double(h);
            // The longer side is fitted first, and the other side takes over if it still sticks
            // out. 400 x 300 in 200 x 100 first gives 200 x 150, then 100 high and 133 wide.
            if (w > h) {
                w = cw;
                h = static_cast<int>(cw / aspect);
                if (h > ch) {
                    h = ch;
                    w = static_cast<int>(ch * aspect);
                }
            } else {
                h = ch;
                w = static_cast<int>(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = static_cast<int>(cw / aspect);
                }
            }
        }
    }

    TRect r{0, 0, w, h};
    if (options.Stretch) {
        r = {0, 0, cw, ch};
    } else if (options.Center) {
        const int dx = (cw - w) / 2;
        const int dy = (ch - h) / 2;
        r = {dx, dy, dx + w, dy + h};
    } else {
        r = {0, 0, pictureWidth, pictureHeight};
    }

    // The zoom grows or shrinks by the excess of the zoomed natural size, not of r.
    const int ex = ClampExcess(ZoomedSize(pictureWidth, options.ZoomX) - pictureWidth);
    const int ey = ClampExcess(ZoomedSize(pictureHeight, options.ZoomY) - pictureHeight);
    // 400 pixels at 150 % have an excess of 200: centred, each edge moves out by 100; otherwise
    // the right edge moves by 200. Below 100 % the excess is negative and can push the edges past
    // each other, which ToQRect turns into an empty area.
    if (options.Center) {
        r.Left -= ex / 2;
        r.Right += ex / 2;
        r.Top -= ey / 2;
        r.Bottom += ey / 2;
    } else {
        r.Right += ex;
        r.Bottom += ey;
    }
    return r;
}
