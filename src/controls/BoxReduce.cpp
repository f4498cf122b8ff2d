// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/BoxReduce.h"

#include <algorithm>
#include <memory>

#include "graphics/RowBands.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMIVEL_BOX_AVX2 1
#endif

namespace {

bool VectorCodeAvailable() {
#ifdef LUMIVEL_BOX_AVX2
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

// Column sums of a block row, one per input byte: columns[i] := the sum of byte i of rows
// [0, rows) starting at top, rows stride bytes apart. Sum is 16 bits while a block's rows
// cannot overflow it (at most 257 rows), which halves the memory the sums take.
template <typename Sum>
void SumColumnsPlain(const std::uint8_t* top, std::ptrdiff_t stride, int rows, std::size_t bytes,
                     Sum* columns) {
    for (std::size_t i = 0; i < bytes; ++i)
        columns[i] = top[i];
    for (int y = 1; y < rows; ++y) {
        const std::uint8_t* row = top + y * stride;
        for (std::size_t i = 0; i < bytes; ++i)
            columns[i] = Sum(columns[i] + row[i]);
    }
}

#ifdef LUMIVEL_BOX_AVX2
// The same in 16-bit lanes, 64 bytes across at a time: the sums of a stretch stay in
// registers while every row of the block is added, so the sums are stored once and the
// rows are read once. Each 16-bit lane w of a row holds an even byte e and the odd byte o
// after it, w = e + 256 o: the lanes sum the odd bytes (w >> 8) and the words themselves,
// whose sum wraps to (sum of e) + 256 (sum of o) modulo 2^16; as the sum of e stays below
// 2^16, subtracting 256 (sum of o) modulo 2^16 leaves it exactly.
__attribute__((target("avx2"))) void SumColumnsAvx2(const std::uint8_t* top, std::ptrdiff_t stride,
                                                    int rows, std::size_t bytes,
                                                    std::uint16_t* columns) {
    std::size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        __m256i words0 = _mm256_setzero_si256(), odd0 = words0, words1 = words0, odd1 = words0;
        const std::uint8_t* p = top + i;
        for (int y = 0; y < rows; ++y, p += stride) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
            words0 = _mm256_add_epi16(words0, v0);
            odd0 = _mm256_add_epi16(odd0, _mm256_srli_epi16(v0, 8));
            words1 = _mm256_add_epi16(words1, v1);
            odd1 = _mm256_add_epi16(odd1, _mm256_srli_epi16(v1, 8));
        }
        const __m256i even0 = _mm256_sub_epi16(words0, _mm256_slli_epi16(odd0, 8));
        const __m256i even1 = _mm256_sub_epi16(words1, _mm256_slli_epi16(odd1, 8));
        // Within each 128-bit lane the unpacks interleave bytes 0-7 (low) and 8-15 (high):
        // lo holds the sums of bytes 0-7 and 16-23 of the stretch, hi of 8-15 and 24-31; the
        // stores put them back in order.
        const __m256i lo0 = _mm256_unpacklo_epi16(even0, odd0);
        const __m256i hi0 = _mm256_unpackhi_epi16(even0, odd0);
        const __m256i lo1 = _mm256_unpacklo_epi16(even1, odd1);
        const __m256i hi1 = _mm256_unpackhi_epi16(even1, odd1);
        auto* out = reinterpret_cast<__m256i*>(columns + i);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(lo0, hi0, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(lo0, hi0, 0x31));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(lo1, hi1, 0x20));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(lo1, hi1, 0x31));
    }
    for (; i < bytes; ++i) {
        std::uint16_t sum = 0;
        for (int y = 0; y < rows; ++y)
            sum = std::uint16_t(sum + top[y * stride + static_cast<std::ptrdiff_t>(i)]);
        columns[i] = sum;
    }
}
#endif

// Rounded division by a block's pixel count d: (n + d / 2) div d for the sums n of one
// channel (n <= 255 d). Up to d = 65536 it multiplies by ceil(2^40 / d), which is exact
// there: with e := m d - 2^40 < d, the error n e / (d 2^40) stays below 1 / d while
// n + d / 2 < 256 d and 256 d^2 <= 2^40.
class TRoundedDivider {
public:
    explicit TRoundedDivider(std::uint64_t d)
        : FDivisor(d), FHalf(d / 2), FMultiplier(d <= 65536 ? ((1ull << 40) + d - 1) / d : 0) {}
    std::uint32_t operator()(std::uint64_t n) const {
        n += FHalf;
        return std::uint32_t(FMultiplier ? (n * FMultiplier) >> 40 : n / FDivisor);
    }

private:
    std::uint64_t FDivisor;
    std::uint64_t FHalf;
    std::uint64_t FMultiplier;
};

// One output row from its block row's column sums. Acc holds a block's sum of one channel.
template <typename Acc, typename Sum>
void AverageBlocks(const Sum* columns, int width, int factorX, int rows, std::uint32_t* target,
                   int outWidth) {
    const TRoundedDivider whole(std::uint64_t(rows) * std::uint64_t(factorX));
    const int last = width - (outWidth - 1) * factorX;
    const TRoundedDivider edge(std::uint64_t(rows) * std::uint64_t(last));
    for (int ox = 0; ox < outWidth; ++ox) {
        const Sum* c = columns + std::size_t(ox) * std::size_t(factorX) * 3;
        const int pixels = ox + 1 < outWidth ? factorX : last;
        Acc b = 0, g = 0, r = 0;
        for (int k = 0; k < pixels; ++k, c += 3) {
            b += c[0];
            g += c[1];
            r += c[2];
        }
        const TRoundedDivider& divide = ox + 1 < outWidth ? whole : edge;
        target[ox] = 0xFF000000u | (divide(r) << 16) | (divide(g) << 8) | divide(b);
    }
}

#ifdef LUMIVEL_BOX_AVX2
// The same for 16-bit column sums and 32-bit block sums, two pixels at a time: the eight
// lanes of a vector take the sums of pixels k and k + 1 (lanes 0-2 and 3-5) and two sums
// of pixel k + 2 (lanes 6-7, dropped). columns holds two sums more than the row has bytes,
// so that the last pixels can be read that way too.
__attribute__((target("avx2"))) void AverageBlocksAvx2(const std::uint16_t* columns, int width,
                                                       int factorX, int rows, std::uint32_t* target,
                                                       int outWidth) {
    const TRoundedDivider whole(std::uint64_t(rows) * std::uint64_t(factorX));
    const int last = width - (outWidth - 1) * factorX;
    const TRoundedDivider edge(std::uint64_t(rows) * std::uint64_t(last));
    const __m256i odd = _mm256_setr_epi32(3, 4, 5, 7, 7, 7, 7, 7);
    for (int ox = 0; ox < outWidth; ++ox) {
        const std::uint16_t* c = columns + std::size_t(ox) * std::size_t(factorX) * 3;
        const int pixels = ox + 1 < outWidth ? factorX : last;
        __m256i pairs = _mm256_setzero_si256();
        int k = 0;
        for (; k + 2 <= pixels; k += 2, c += 6)
            pairs = _mm256_add_epi32(
                pairs, _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c))));
        __m128i sum =
            _mm_add_epi32(_mm256_castsi256_si128(pairs),
                          _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(pairs, odd)));
        if (k < pixels)
            sum = _mm_add_epi32(
                sum, _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c))));
        const TRoundedDivider& divide = ox + 1 < outWidth ? whole : edge;
        const auto b = std::uint32_t(_mm_cvtsi128_si32(sum));
        const auto g = std::uint32_t(_mm_extract_epi32(sum, 1));
        const auto r = std::uint32_t(_mm_extract_epi32(sum, 2));
        target[ox] = 0xFF000000u | (divide(r) << 16) | (divide(g) << 8) | divide(b);
    }
}
#endif

template <typename Sum>
void ReduceBlockRows(const std::uint8_t* bits, std::ptrdiff_t stride, int width, int height,
                     int factorX, int factorY, [[maybe_unused]] bool vector, std::uint8_t* out,
                     qsizetype outStride, int first, int end) {
    const int outWidth = (width + factorX - 1) / factorX;
    const std::size_t rowBytes = std::size_t(width) * 3;
    // Two more than the row's bytes: the vector code reads two pixels' sums eight at a time.
    const std::unique_ptr<Sum[]> columns(new Sum[rowBytes + 2]);
    columns[rowBytes] = columns[rowBytes + 1] = 0;
    // A block's sum of one channel fits 32 bits while 255 x its pixel count does.
    const bool narrow = std::uint64_t(factorX) * std::uint64_t(factorY) * 255 <= 0xFFFFFFFFull;
    for (int top = first; top < end; top += factorY) {
        const int rows = std::min(height, top + factorY) - top;
        const std::uint8_t* row = bits + top * stride;
        bool summed = false;
#ifdef LUMIVEL_BOX_AVX2
        if constexpr (sizeof(Sum) == 2) {
            if (vector) {
                SumColumnsAvx2(row, stride, rows, rowBytes, columns.get());
                summed = true;
            }
        }
#endif
        if (!summed) SumColumnsPlain(row, stride, rows, rowBytes, columns.get());
        auto* target = reinterpret_cast<std::uint32_t*>(out + (top / factorY) * outStride);
#ifdef LUMIVEL_BOX_AVX2
        if constexpr (sizeof(Sum) == 2) {
            if (vector && narrow) {
                AverageBlocksAvx2(columns.get(), width, factorX, rows, target, outWidth);
                continue;
            }
        }
#endif
        if (narrow)
            AverageBlocks<std::uint32_t>(columns.get(), width, factorX, rows, target, outWidth);
        else
            AverageBlocks<std::uint64_t>(columns.get(), width, factorX, rows, target, outWidth);
    }
}

} // namespace

TBoxReduction::TBoxReduction(int width, int height, int factorX, int factorY, TBoxReducePath path)
    : FWidth(std::max(0, width)), FHeight(std::max(0, height)), FFactorX(std::max(1, factorX)),
      FFactorY(std::max(1, factorY)),
      FVector(path == TBoxReducePath::Best && VectorCodeAvailable()) {
    if (FWidth == 0 || FHeight == 0) return;
    FOut = QImage((FWidth + FFactorX - 1) / FFactorX, (FHeight + FFactorY - 1) / FFactorY,
                  QImage::Format_RGB32);
    if (FOut.isNull()) return;
    FBits = FOut.bits();
    FStride = FOut.bytesPerLine();
}

void TBoxReduction::Reduce(const std::uint8_t* bits, std::ptrdiff_t stride, int first,
                           int end) const {
    if (!FBits) return;
    first = std::max(0, first);
    end = std::min(FHeight, end);
    if (first >= end) return;
    // 255 x the rows of a block fits 16 bits up to 257 rows, 32 bits always.
    if (FFactorY <= 0xFFFF / 0xFF)
        ReduceBlockRows<std::uint16_t>(bits, stride, FWidth, FHeight, FFactorX, FFactorY, FVector,
                                       FBits, FStride, first, end);
    else
        ReduceBlockRows<std::uint32_t>(bits, stride, FWidth, FHeight, FFactorX, FFactorY, FVector,
                                       FBits, FStride, first, end);
}

QImage BoxReduceBgr(const QImage& bgr, int factorX, int factorY, TBoxReducePath path) {
    Q_ASSERT(bgr.format() == QImage::Format_BGR888);
    const TBoxReduction reduction(bgr.width(), bgr.height(), factorX, factorY, path);
    if (reduction.Result().isNull()) return reduction.Result();
    const std::uint8_t* bits = bgr.constBits();
    const qsizetype stride = bgr.bytesPerLine();
    const int step = reduction.FactorY();
    // Large photos are reduced in bands of block rows on a few threads: each band reads
    // its own input rows and writes its own output rows.
    RunInRowBands(reduction.Result().height(), static_cast<std::size_t>(bgr.sizeInBytes()),
                  [&](int firstRow, int endRow) {
                      reduction.Reduce(bits, stride, firstRow * step, endRow * step);
                  });
    return reduction.Result();
}
