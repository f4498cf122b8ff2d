// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/Adjustments.h"

#include <algorithm>
#include <cstring>

#include "controls/adjust/AdjustPlan.h"
#include "graphics/RowBands.h"

namespace {

// Turns the colour values into a plan, picks one kind of row code for it and runs that over the
// picture in bands of rows. AdjustPixels checks the bitmaps before it touches a pixel, settles
// Best on a concrete path, and lets ChooseRows match plan and path once for the whole pass. The
// bands share the plan and row pointers without changing them, and each writes its own destination
// rows. With a reader attached, the bands are made of whole row groups instead of single rows.
bool Is24Bit(const TBitmap& bitmap) {
    return bitmap.PixelFormat() == TPixelFormat::pf24bit;
}

bool SameSize(const TBitmap& a, const TBitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height();
}

// The plan of a pass whose stage 1 already ran: stage 1 copies, stage 2 stays.
TAdjustPlan Stage2Only(const TAdjustPlan& plan) {
    TAdjustPlan second = plan;
    second.Solarize = false;
    second.Noise = false;
    second.InvertChannels = false;
    // Both forms of stage 1 must become a copy: this table maps each value to itself, and the four
    // arithmetic terms below are zeroed. Otherwise the second run over already adjusted bytes
    // would apply brightness or contrast twice.
    for (int c = 0; c < 256; ++c)
        second.Lut[c] = static_cast<std::uint8_t>(c);
    second.Contrast = second.Lightness = second.Darkness = second.Brightness = 0;
    second.ArithmeticStage1 = true;
    return second;
}

enum class TRowKind { Copy, Avx512, Channels, Planes, TablesThenPlanes, Plain };

// The order of the tests matters. An identity plan is copied even when Plain was asked for, and
// from the Channels test on only the Avx2 path is left. A grey plan with VectorStage2 but without
// ArithmeticStage1, for example, fails the Channels and Planes tests and ends at TablesThenPlanes.
TRowKind ChooseRows(const TAdjustPlan& plan, TAdjustPath path) {
    if (plan.Identity) return TRowKind::Copy;
    if (path == TAdjustPath::Plain) return TRowKind::Plain;
    if (path == TAdjustPath::Avx512 || path == TAdjustPath::Avx512Streamed) return TRowKind::Avx512;
    if (plan.ArithmeticStage1 && plan.Mix == TMix::None && !plan.Solarize)
        return TRowKind::Channels;
    if (plan.ArithmeticStage1 && plan.VectorStage2) return TRowKind::Planes;
    if (plan.Mix != TMix::None && plan.VectorStage2) return TRowKind::TablesThenPlanes;
    return TRowKind::Plain;
}

TAdjustPath BestPath() {
    for (TAdjustPath path : {TAdjustPath::Avx512, TAdjustPath::Avx2})
        if (AdjustPathAvailable(path)) return path;
    return TAdjustPath::Plain;
}

// Outputs of at least this many bytes are stored past the caches, which they would only
// flush.
constexpr std::size_t kStreamBytes = 64 * 1024 * 1024;

} // namespace

bool AdjustPathAvailable(TAdjustPath path) {
#if defined(__x86_64__) || defined(__i386__)
    // Function-local statics, so the processor is asked once and later calls only read the
    // answers.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // These five features match the target attribute of the AVX-512 row functions. Dropping one
    // from the test could let a processor without it run into an illegal instruction.
    static const bool avx512 =
        avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    switch (path) {
    case TAdjustPath::Avx512:
    case TAdjustPath::Avx512Streamed:
        return avx512;
    case TAdjustPath::Avx2:
        return avx2;
    default:
        return true;
    }
#else
    return path == TAdjustPath::Best || path == TAdjustPath::Plain;
#endif
}

void AdjustPixels(const TBitmap& base, const TBitmap* noise, TBitmap& dest,
                  const TAdjustValues& values, TAdjustPath path, const TAdjustedRows* adjusted) {
    if (!Is24Bit(base) || !Is24Bit(dest) || !SameSize(base, dest) ||
        (noise && (!Is24Bit(*noise) || !SameSize(*noise, base))))
        throw EInvalidOperation("AdjustPixels --bitmaps must be 24-bit and of one size");
    const int width = base.Width(), height = base.Height();
    // Comes after the format check, so mismatched bitmaps throw even when empty, and before the
    // group clamp, which needs a height of at least 1.
    if (width <= 0 || height <= 0) return;

    const TAdjustPlan plan = BuildAdjustPlan(values, noise != nullptr);
    if (!AdjustPathAvailable(path))
        throw EInvalidOperation("AdjustPixels --this processor cannot run that path");
    // Widened before multiplying: 30000 × 30000 × 3 is 2.7 billion, more than a 32-bit int holds.
    const std::size_t bytes =
        static_cast<std::size_t>(height) * static_cast<std::size_t>(width) * 3;
    // A reader of each group of rows wants them in the caches.
    const bool handedOn = adjusted && adjusted->Done;
    if (path == TAdjustPath::Best) {
        path = BestPath();
        // Only Best is raised to streaming; a caller who names Avx512 keeps cached stores. 6000 ×
        // 4000 pixels make 72,000,000 bytes and pass the limit of 67,108,864, while 5000 × 4000
        // make 60,000,000 and do not.
        if (path == TAdjustPath::Avx512 && bytes >= kStreamBytes && !handedOn)
            path = TAdjustPath::Avx512Streamed;
    }
    const TRowKind kind = ChooseRows(plan, path);
    const bool stream = path == TAdjustPath::Avx512Streamed;
    const TAdjustPlan second = kind == TRowKind::TablesThenPlanes ? Stage2Only(plan) : plan;

    // The destination's rows first: that detaches its pixels if they were still shared
    // with the base, and the base's rows stay where they are.
    std::uint8_t* out = dest.ScanLine(0);
    const std::ptrdiff_t outStride = dest.BytesPerLine();
    const std::uint8_t* in = base.ScanLine(0);
    const std::ptrdiff_t inStride = base.BytesPerLine();
    const std::uint8_t* grain = noise ? noise->ScanLine(0) : nullptr;
    const std::ptrdiff_t grainStride = noise ? noise->BytesPerLine() : 0;

    // Each band of rows reads its own base and noise rows and writes its own dest rows (in
    // place when dest is base).
    auto adjustRows = [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint8_t* s = in + y * inStride;
            const std::uint8_t* n = grain ? grain + y * grainStride : nullptr;
            std::uint8_t* d = out + y * outStride;
            switch (kind) {
            case TRowKind::Copy:
                // In place there is nothing to move, and memcpy must not be given overlapping
                // ranges.
                if (s != d) std::memcpy(d, s, static_cast<std::size_t>(width) * 3);
                break;
            case TRowKind::Avx512:
                AdjustRowAvx512(s, n, d, width, plan, stream);
                break;
            case TRowKind::Channels:
                AdjustRowChannelsAvx2(s, n, d, width, plan);
                break;
            case TRowKind::Planes:
                AdjustRowPlanesAvx2(s, n, d, width, plan);
                break;
            case TRowKind::TablesThenPlanes:
                AdjustStage1Plain(s, n, d, 0, width, plan);
                // Reads back what stage 1 has just written to d. The noise is already in those
                // bytes, hence the null pointer and the plan reduced to stage 2.
                AdjustRowPlanesAvx2(d, nullptr, d, width, second);
                break;
            case TRowKind::Plain:
                AdjustStage1Plain(s, n, d, 0, width, plan);
                AdjustStage2Plain(d, 0, width, plan);
                break;
            }
        }
    };
    // A TAdjustedRows whose Done is empty also lands here and is treated as no reader.
    if (!handedOn) {
        RunInRowBands(height, bytes, adjustRows);
        return;
    }
    const int group = std::clamp(adjusted->Rows, 1, height);
    // Rounded up so that the last short group counts: 100 rows in groups of 16 give 115 / 16 = 7
    // groups, the last being rows 96 to 99.
    RunInRowBands((height + group - 1) / group, bytes, [&](int firstGroup, int endGroup) {
        for (int g = firstGroup; g < endGroup; ++g) {
            const int first = g * group;
            const int end = std::min(height, first + group);
            adjustRows(first, end);
            adjusted->Done(first, end);
        }
    });
}
