// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/JpegReducedDecode.h"

#include <algorithm>

#include "graphics/JpegCodec.h"
#include "graphics/Orientation.h"

// Picks a scale from the headers alone, decodes once at that scale and turns the result upright,
// reporting the full size beside it.
TReducedJpeg DecodeJpegReduced(const std::uint8_t* data, std::size_t size, int minLongSide) {
    const TJpegInfo info = ReadJpegInfo(data, size);
    const int longSide = std::max(info.Width, info.Height);
    TReducedJpeg result;
    // For 4000 by 3000 and minLongSide 600, 8 gives 500, too few, and 4 gives 1000, so decoding
    // runs at 8 / 4 = 2 eighths.
    for (int reduction : {8, 4, 2}) {
        if ((longSide + reduction - 1) / reduction >= minLongSide) {
            result.Reduction = reduction;
            break;
        }
    }
    result.Pixels =
        ApplyOrientation(DecodeJpeg(data, size, false, 8 / result.Reduction), info.Orientation);
    const bool swapped = OrientationSwapsSides(info.Orientation);
    result.Width = swapped ? info.Height : info.Width;
    result.Height = swapped ? info.Width : info.Height;
    return result;
}
