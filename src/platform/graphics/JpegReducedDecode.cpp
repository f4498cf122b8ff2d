// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/JpegReducedDecode.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/JpegCodec.h"
#include "graphics/JpegMarkers.h"
#include "graphics/Orientation.h"

namespace {

// The strongest of 1/8, 1/4 and 1/2 that keeps minLongSide pixels on the long side; 1 when
// none does.
int ReductionFor(int longSide, int minLongSide) {
    for (int reduction : {8, 4, 2})
        if ((longSide + reduction - 1) / reduction >= minLongSide) return reduction;
    return 1;
}

// Whether a preview of that stored size can stand for the picture: large enough, and of the
// same shape within 2 % (previews of another shape carry bands or are cut).
bool PreviewFits(const TJpegInfo& preview, const TJpegInfo& picture, int minLongSide) {
    if (preview.Width <= 0 || preview.Height <= 0) return false;
    if (std::max(preview.Width, preview.Height) < minLongSide) return false;
    const double previewShape = static_cast<double>(preview.Width) / preview.Height;
    const double shape = static_cast<double>(picture.Width) / picture.Height;
    return std::abs(previewShape - shape) <= 0.02 * shape;
}

// The EXIF preview decoded for the picture, or false when it has none that fits or it
// cannot be decoded.
bool DecodePreview(const std::uint8_t* data, std::size_t size, const TJpegInfo& info,
                   int minLongSide, TReducedJpeg& result) {
    const TJpegPart part = ExifThumbnail(data, size);
    if (part.Size == 0) return false;
    const std::uint8_t* preview = data + part.Offset;
    try {
        const TJpegInfo previewInfo = ReadJpegInfo(preview, part.Size);
        if (!PreviewFits(previewInfo, info, minLongSide)) return false;
        std::string warning;
        result.Reduction =
            ReductionFor(std::max(previewInfo.Width, previewInfo.Height), minLongSide);
        QImage pixels = DecodeJpeg(preview, part.Size, false, 8 / result.Reduction, &warning);
        // A preview cut short shows grey where the picture has none.
        if (!warning.empty() || pixels.isNull()) return false;
        result.Pixels = ApplyOrientation(pixels, info.Orientation);
        result.FromPreview = true;
        return true;
    } catch (const EInvalidGraphic&) {
        return false;
    }
}

} // namespace

TReducedJpeg DecodeJpegReduced(const std::uint8_t* data, std::size_t size, int minLongSide) {
    const TJpegInfo info = ReadJpegInfo(data, size);
    TReducedJpeg result;
    if (!DecodePreview(data, size, info, minLongSide, result)) {
        result.Reduction = ReductionFor(std::max(info.Width, info.Height), minLongSide);
        result.Pixels =
            ApplyOrientation(DecodeJpeg(data, size, false, 8 / result.Reduction), info.Orientation);
    }
    const bool swapped = OrientationSwapsSides(info.Orientation);
    result.Width = swapped ? info.Height : info.Width;
    result.Height = swapped ? info.Width : info.Height;
    return result;
}
