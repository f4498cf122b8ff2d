// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/BoxReduce.h"

#include <algorithm>
#include <cstdint>
#include <vector>

QImage BoxReduceBgr(const QImage& bgr, int factorX, int factorY) {
    Q_ASSERT(bgr.format() == QImage::Format_BGR888);
    factorX = std::max(1, factorX);
    factorY = std::max(1, factorY);
    const int width = bgr.width();
    const int height = bgr.height();
    const int outWidth = (width + factorX - 1) / factorX;
    const int outHeight = (height + factorY - 1) / factorY;
    QImage out(outWidth, outHeight, QImage::Format_RGB32);
    if (out.isNull()) return out;

    // Column sums of the current block row, one per input byte: adding whole rows keeps the
    // inner loop a plain vectorisable byte-to-word addition. 255 * factorY fits 32 bits.
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::vector<std::uint32_t> columns(rowBytes);
    for (int oy = 0; oy < outHeight; ++oy) {
        std::fill(columns.begin(), columns.end(), 0u);
        const int top = oy * factorY;
        const int bottom = std::min(height, top + factorY);
        for (int y = top; y < bottom; ++y) {
            const std::uint8_t* row = bgr.constScanLine(y);
            std::uint32_t* column = columns.data();
            for (std::size_t i = 0; i < rowBytes; ++i) column[i] += row[i];
        }
        auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(oy));
        const std::uint64_t rows = std::uint64_t(bottom - top);
        for (int ox = 0; ox < outWidth; ++ox) {
            const int left = ox * factorX;
            const int right = std::min(width, left + factorX);
            std::uint64_t b = 0, g = 0, r = 0;
            for (const std::uint32_t* c = &columns[std::size_t(left) * 3];
                 c < &columns[std::size_t(right) * 3]; c += 3) {
                b += c[0];
                g += c[1];
                r += c[2];
            }
            const std::uint64_t count = rows * std::uint64_t(right - left);
            const auto blue = std::uint32_t((b + count / 2) / count);
            const auto green = std::uint32_t((g + count / 2) / count);
            const auto red = std::uint32_t((r + count / 2) / count);
            target[ox] = 0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
    return out;
}
