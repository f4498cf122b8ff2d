// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/BoxReduce.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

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

// Below this many input bytes one thread is quicker than starting others.
constexpr qsizetype kBytesPerBand = 8 * 1024 * 1024;
constexpr int kMaxBands = 4;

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
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int bands = static_cast<int>(std::clamp<qsizetype>(
        bgr.sizeInBytes() / kBytesPerBand, 1, std::min({kMaxBands, hardware, outHeight})));
    if (bands == 1) {
        ReduceBand(bgr, factorX, factorY, target, 0, outHeight);
        return out;
    }
    // A band whose thread cannot start (the system is out of threads or memory) is reduced
    // here, after the first one: the picture is drawn all the same.
    std::vector<std::thread> workers;
    std::vector<int> bandsHere{0};
    for (int band = 1; band < bands; ++band) {
        try {
            workers.emplace_back(ReduceBand, std::cref(bgr), factorX, factorY, std::cref(target),
                                 outHeight * band / bands, outHeight * (band + 1) / bands);
        } catch (const std::system_error&) {
            bandsHere.push_back(band);
        }
    }
    for (int band : bandsHere)
        ReduceBand(bgr, factorX, factorY, target, outHeight * band / bands,
                   outHeight * (band + 1) / bands);
    for (std::thread& worker : workers)
        worker.join();
    return out;
}
