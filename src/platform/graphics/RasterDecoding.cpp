// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/RasterDecoding.h"

#include <algorithm>

namespace raster {

void PadColorTable(QList<QRgb>& table, int count) {
    while (table.size() < count)
        table.push_back(qRgb(0, 0, 0));
}

int MaxIndex(const QImage& indexed8) {
    int result = 0;
    const int width = indexed8.width();
    for (int y = 0; y < indexed8.height(); ++y) {
        const std::uint8_t* row = indexed8.constScanLine(y);
        result = std::max<int>(result, *std::max_element(row, row + width));
    }
    return result;
}

void DropAlphaIfAllZero(QImage& image) {
    if (image.format() != QImage::Format_ARGB32) return;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(row[x]) != 0) return;
    }
    // Every alpha byte is 0, so RGB32 (which ignores it and reads as opaque) shows the
    // colours; the bytes are rewritten to 0xff as RGB32 requires.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] |= 0xff000000u;
    }
}

} // namespace raster
