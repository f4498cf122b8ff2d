// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/ImageConversion.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "graphics/ReaderLimits.h"

namespace {

// Qt converts an image of fewer than 2 x 65536 pixels in one piece on the calling thread.
constexpr int kStripPixels = 65536;

// Calls convert for each strip of rows [y, y + rows) with a view of those rows.
void ForEachStrip(const QImage& image, const std::function<void(const QImage&, int)>& convert) {
    // A width of 300 gives 218 rows, or 65400 pixels; a width above 65536 divides to 0, so the
    // outer max keeps the loop advancing by one row.
    const int rowsPerStrip = std::max(1, kStripPixels / std::max(1, image.width()));
    for (int y = 0; y < image.height(); y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, image.height() - y);
        // The view borrows the image's pixels without copying them, so convert must not keep it
        // beyond the call.
        QImage view(image.constScanLine(y), image.width(), rows, image.bytesPerLine(),
                    image.format());
        // A QImage built over raw memory has no palette, and indexed pixels need theirs to convert
        // to the right colours.
        if (image.colorCount() > 0) view.setColorTable(image.colorTable());
        convert(view, y);
    }
}

void CopyRows(const QImage& from, QImage& to, int y) {
    const std::size_t bytes = std::min<std::size_t>(from.bytesPerLine(), to.bytesPerLine());
    for (int r = 0; r < from.height(); ++r)
        std::memcpy(to.scanLine(y + r), from.constScanLine(r), bytes);
}

} // namespace

QImage ConvertedImage(const QImage& image, QImage::Format format) {
    if (image.isNull() || image.format() == format) return image;
    QImage result = Allocated(QImage(image.size(), format));
    ForEachStrip(image, [&](const QImage& strip, int y) {
        QImage part = Allocated(strip.convertToFormat(format));
        // Only the first strip's palette is kept, so the strips must all convert to the same one.
        if (y == 0 && part.colorCount() > 0) result.setColorTable(part.colorTable());
        CopyRows(part, result, y);
    });
    return result;
}

QImage FlattenedOnWhite(const QImage& image) {
    if (image.isNull() || image.format() == QImage::Format_BGR888) return image;
    QImage result = Allocated(QImage(image.size(), QImage::Format_BGR888));
    const int width = image.width();
    ForEachStrip(image, [&](const QImage& strip, int y) {
        // ARGB32 is not premultiplied, so the colours below are multiplied by alpha just once.
        QImage part = Allocated(strip.convertToFormat(QImage::Format_ARGB32));
        for (int r = 0; r < part.height(); ++r) {
            const auto* src = reinterpret_cast<const QRgb*>(part.constScanLine(r));
            std::uint8_t* dst = result.scanLine(y + r);
            for (int x = 0; x < width; ++x, dst += 3) {
                // The 127 rounds the division by 255 to nearest: black at alpha 128 gives (0 +
                // 32512) / 255 = 127, while alpha 255 returns the colour unchanged and alpha 0
                // gives 255.
                const unsigned a = qAlpha(src[x]), white = 255 * (255 - a) + 127;
                dst[0] = static_cast<std::uint8_t>((qBlue(src[x]) * a + white) / 255);
                dst[1] = static_cast<std::uint8_t>((qGreen(src[x]) * a + white) / 255);
                dst[2] = static_cast<std::uint8_t>((qRed(src[x]) * a + white) / 255);
            }
        }
    });
    return result;
}
