// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/BoxReduce.h"

#include <algorithm>
#include <cstdint>

#include "graphics/RowBands.h"

namespace {

// The output's pixels, taken once before the bands start: threads must not call the
// image's own row access, which counts detaches.
struct TTarget {
    std::uint8_t* Bits;
    qsizetype Stride;
    int Width;
};

// Sum is the type of the column sums: 16 bits while a block's rows cannot overflow them,
// which halves the memory the row additions touch and doubles their vector width.
template <typename Sum>
void ReduceRows(const QImage& bgr, int factorX, int factorY, const TTarget& out, int firstRow,
                int endRow) {
    const int width = bgr.width();
    const int height = bgr.height();
    const int outWidth = out.Width;

    // Column sums of the current block row, one per input byte: adding whole rows keeps the
    // inner loop a plain vectorisable byte-to-word addition.
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::vector<Sum> columns(rowBytes);
    for (int oy = firstRow; oy < endRow; ++oy) {
        const int top = oy * factorY;
        const int bottom = std::min(height, top + factorY);
        {
            const std::uint8_t* row = bgr.constScanLine(top);
            Sum* column = columns.data();
            for (std::size_t i = 0; i < rowBytes; ++i)
                column[i] = row[i];
        }
        for (int y = top + 1; y < bottom; ++y) {
            const std::uint8_t* row = bgr.constScanLine(y);
            Sum* column = columns.data();
            for (std::size_t i = 0; i < rowBytes; ++i)
                column[i] = Sum(column[i] + row[i]);
        }
        auto* target = reinterpret_cast<std::uint32_t*>(out.Bits + oy * out.Stride);
        const std::uint64_t rows = std::uint64_t(bottom - top);
        for (int ox = 0; ox < outWidth; ++ox) {
            const int left = ox * factorX;
            const int right = std::min(width, left + factorX);
            std::uint64_t b = 0, g = 0, r = 0;
            for (const Sum* c = &columns[std::size_t(left) * 3];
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
}

// Output rows [firstRow, endRow) of the reduction.
void ReduceBand(const QImage& bgr, int factorX, int factorY, const TTarget& out, int firstRow,
                int endRow) {
    // 255 * factorY fits 16 bits up to 257 rows a block, 32 bits always.
    if (factorY <= 0xFFFF / 0xFF)
        ReduceRows<std::uint16_t>(bgr, factorX, factorY, out, firstRow, endRow);
    else
        ReduceRows<std::uint32_t>(bgr, factorX, factorY, out, firstRow, endRow);
}

} // namespace

QImage BoxReduceBgr(const QImage& bgr, int factorX, int factorY) {
    Q_ASSERT(bgr.format() == QImage::Format_BGR888);
    factorX = std::max(1, factorX);
    factorY = std::max(1, factorY);
    const int outWidth = (bgr.width() + factorX - 1) / factorX;
    const int outHeight = (bgr.height() + factorY - 1) / factorY;
    QImage out(outWidth, outHeight, QImage::Format_RGB32);
    if (out.isNull()) return out;
    const TTarget target{out.bits(), out.bytesPerLine(), outWidth};
    // Large photos are reduced in bands of output rows on a few threads: each band reads
    // its own input rows and writes its own output rows.
    RunInRowBands(outHeight, static_cast<std::size_t>(bgr.sizeInBytes()), [&](int first, int end) {
        ReduceBand(bgr, factorX, factorY, target, first, end);
    });
    return out;
}
