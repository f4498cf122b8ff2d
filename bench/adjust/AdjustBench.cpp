// SPDX-License-Identifier: GPL-2.0-or-later
// The adjustment pass over a 6000 × 4000 picture, as a slider movement runs it, beside
// memcpy of the same source into the same destination; then each structural filter and
// noise fill on the same picture. The pass runs in bands on up to four of the processors
// the process may use (taskset -c 3 gives one). The table ends with each pass's time as a
// multiple of memcpy's (goal for brightness + contrast + saturation: at most 2 on one core).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "controls/adjust/AntiAlias.h"
#include "controls/adjust/ColorizerEffects.h"
#include "controls/adjust/EmbossBitmap.h"
#include "controls/adjust/MosaicBitmap.h"
#include "controls/adjust/Noise.h"
#include "controls/adjust/SplitBlur.h"
#include "controls/adjust/Tile.h"
#include "controls/adjust/TraceBitmap.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// A photograph-like picture: smooth gradients with grain, so that grey-scale ties, trace
// borders and clamping occur about as often as in real pictures.
TBitmap MakeSource() {
    TBitmap bitmap(kWidth, kHeight);
    std::mt19937 gen(1);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < kWidth; ++x, p += 3) {
            int grain = static_cast<int>(gen() % 21) - 10;
            p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / kWidth + grain, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / kHeight + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(
                std::clamp((x + y) * 255 / (kWidth + kHeight) - grain, 0, 255));
        }
    }
    return bitmap;
}

struct TFixture {
    TBitmap source = MakeSource();
    TPicture original, processed;
    TColorizerEffects effects{original, processed};
    TFixture() {
        original.SetGraphic(&source);
        processed.SetGraphic(&source);
        // The first pass detaches the adjusted picture's pixels from the source.
        effects.ApplyAdjustments();
    }
    const TBitmap& Source() const { return *dynamic_cast<const TBitmap*>(original.Graphic()); }
    TBitmap& Out() { return *dynamic_cast<TBitmap*>(processed.Graphic()); }
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void ResetEffects(TColorizerEffects& e) {
    e.SetPicColorNoise(0);
    e.SetPicEmboss(false);
    e.SetPicBrightness(0);
    e.SetPicContrast(0);
    e.SetPicSaturation(0);
    e.SetPicGrayScale(false);
    e.SetPicPosterize(0);
    e.SetPicSplitlight(0);
}

void BM_Memcpy(benchmark::State& state) {
    TFixture& f = Fixture();
    const std::uint8_t* from = f.Source().ScanLine(0);
    std::uint8_t* to = f.Out().ScanLine(0);
    const std::size_t bytes = static_cast<std::size_t>(f.Source().BytesPerLine()) * kHeight;
    for (auto _ : state) {
        std::memcpy(to, from, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// One pass as ApplyAdjustments runs it, with the settings made by setup (not timed).
void RunPass(benchmark::State& state, const std::function<void(TColorizerEffects&)>& setup) {
    TFixture& f = Fixture();
    ResetEffects(f.effects);
    setup(f.effects);
    for (auto _ : state) {
        f.effects.ApplyAdjustments();
        benchmark::ClobberMemory();
    }
    ResetEffects(f.effects);
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 3);
}

void BM_PassBrightnessContrastSaturation(benchmark::State& state) {
    RunPass(state, [](auto& e) {
        e.SetPicBrightness(40);
        e.SetPicContrast(60);
        e.SetPicSaturation(80);
    });
}
void BM_PassBrightnessOnly(benchmark::State& state) {
    RunPass(state, [](auto& e) { e.SetPicBrightness(40); });
}
void BM_PassAllZero(benchmark::State& state) {
    RunPass(state, [](auto&) {});
}
void BM_PassColourNoise(benchmark::State& state) {
    RunPass(state, [](auto& e) { e.SetPicColorNoise(64); });
}
void BM_PassGreyScale(benchmark::State& state) {
    RunPass(state, [](auto& e) { e.SetPicGrayScale(true); });
}
void BM_PassContrastOnly(benchmark::State& state) {
    RunPass(state, [](auto& e) { e.SetPicContrast(60); });
}
void BM_PassPosterizeSaturation(benchmark::State& state) {
    RunPass(state, [](auto& e) {
        e.SetPicPosterize(40);
        e.SetPicSaturation(80);
    });
}
void BM_PassSplitLight(benchmark::State& state) {
    RunPass(state, [](auto& e) { e.SetPicSplitlight(2); });
}

// The same brightness + contrast + saturation pass through each path, for comparison (a path
// the processor cannot run is skipped); Avx512 keeps its stores in the caches, as the pass
// does when a reader takes each group of rows right after it is written.
void RunPath(benchmark::State& state, TAdjustPath path,
             TAdjustValues v = {.Brightness = 40, .Contrast = 60, .Saturation = 80}) {
    if (!AdjustPathAvailable(path)) {
        state.SkipWithError("this processor cannot run that path");
        return;
    }
    TFixture& f = Fixture();
    for (auto _ : state) {
        AdjustPixels(f.Source(), nullptr, f.Out(), v, path);
        benchmark::ClobberMemory();
    }
}
void BM_Avx512StreamedBrightnessContrastSaturation(benchmark::State& state) {
    RunPath(state, TAdjustPath::Avx512Streamed);
}
void BM_Avx512CachedBrightnessContrastSaturation(benchmark::State& state) {
    RunPath(state, TAdjustPath::Avx512);
}
void BM_Avx2BrightnessContrastSaturation(benchmark::State& state) {
    RunPath(state, TAdjustPath::Avx2);
}
void BM_PlainBrightnessContrastSaturation(benchmark::State& state) {
    RunPath(state, TAdjustPath::Plain);
}
// The other slider settings through the AVX2 path, for processors without the AVX-512 one.
void BM_Avx2BrightnessOnly(benchmark::State& state) {
    RunPath(state, TAdjustPath::Avx2, {.Brightness = 40});
}
void BM_Avx2ContrastOnly(benchmark::State& state) {
    RunPath(state, TAdjustPath::Avx2, {.Contrast = 60});
}
void BM_Avx2SaturationOnly(benchmark::State& state) {
    RunPath(state, TAdjustPath::Avx2, {.Saturation = 80});
}
void BM_Avx2PosterizeSaturation(benchmark::State& state) {
    RunPath(state, TAdjustPath::Avx2, {.Saturation = 80, .Posterize = 40});
}
void BM_Avx2GreyScale(benchmark::State& state) {
    RunPath(state, TAdjustPath::Avx2, {.GrayScale = true});
}

// A filter on a fresh copy of the source; the copy is not timed.
void RunFilter(benchmark::State& state, const std::function<void(TBitmap&)>& filter) {
    TFixture& f = Fixture();
    TBitmap work;
    for (auto _ : state) {
        state.PauseTiming();
        work = f.Source();
        work.ScanLine(0); // detach now, so that the copy is not timed
        state.ResumeTiming();
        filter(work);
        benchmark::ClobberMemory();
    }
}

void BM_Emboss(benchmark::State& s) {
    RunFilter(s, [](TBitmap& b) { EmbossBitmap(b); });
}
void BM_Mosaic8(benchmark::State& s) {
    RunFilter(s, [](TBitmap& b) { MosaicBitmap(b, 8); });
}
void BM_SplitBlur5(benchmark::State& s) {
    RunFilter(s, [](TBitmap& b) { SplitBlurBitmap(b, 5); });
}
void BM_GaussianBlur1(benchmark::State& s) {
    RunFilter(s, [](TBitmap& b) { GaussianBlurBitmap(b, 2); });
}
void BM_AntiAlias1(benchmark::State& s) {
    RunFilter(s, [](TBitmap& b) { AntiAliasBitmap(b, 1); });
}
void BM_Trace1(benchmark::State& s) {
    RunFilter(s, [](TBitmap& b) { TraceBitmap(b, 1); });
}
void BM_Trace10(benchmark::State& s) {
    RunFilter(s, [](TBitmap& b) { TraceBitmap(b, 10); });
}
void BM_Tile4(benchmark::State& s) {
    TFixture& f = Fixture();
    RunFilter(s, [&f](TBitmap& b) {
        TTileLayout t = TileLayout(kWidth, kHeight, 4);
        TileBitmap(b, f.Source(), t.TileWidth, t.TileHeight);
    });
}
void BM_ColourNoiseFill(benchmark::State& s) {
    TBitmap layer;
    for (auto _ : s)
        FillNoiseLayer(layer, kWidth, kHeight, 64, false);
}
void BM_MonoNoiseFill(benchmark::State& s) {
    TBitmap layer;
    for (auto _ : s)
        FillNoiseLayer(layer, kWidth, kHeight, 64, true);
}

#define PASS(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)
PASS(BM_Memcpy);
PASS(BM_PassBrightnessContrastSaturation);
PASS(BM_PassBrightnessOnly);
PASS(BM_PassAllZero);
PASS(BM_PassColourNoise);
PASS(BM_PassGreyScale);
PASS(BM_PassContrastOnly);
PASS(BM_PassPosterizeSaturation);
PASS(BM_PassSplitLight);
PASS(BM_Avx512StreamedBrightnessContrastSaturation);
PASS(BM_Avx512CachedBrightnessContrastSaturation);
PASS(BM_Avx2BrightnessContrastSaturation);
PASS(BM_PlainBrightnessContrastSaturation);
PASS(BM_Avx2BrightnessOnly);
PASS(BM_Avx2ContrastOnly);
PASS(BM_Avx2SaturationOnly);
PASS(BM_Avx2PosterizeSaturation);
PASS(BM_Avx2GreyScale);
#define FILTER(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
FILTER(BM_Emboss);
FILTER(BM_Mosaic8);
FILTER(BM_SplitBlur5);
FILTER(BM_GaussianBlur1);
FILTER(BM_AntiAlias1);
FILTER(BM_Trace1);
FILTER(BM_Trace10);
FILTER(BM_Tile4);
FILTER(BM_ColourNoiseFill);
FILTER(BM_MonoNoiseFill);

// Keeps each run's time per iteration, to print the ratios to memcpy after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                FTimes[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto memcpyTime = FTimes.find("BM_Memcpy/min_time:1.000/real_time");
        if (memcpyTime == FTimes.end()) return;
        std::printf("\nTime as a multiple of memcpy of the same %d x %d picture (%.2f ms):\n",
                    kWidth, kHeight, memcpyTime->second * 1e3);
        for (const auto& [name, seconds] : FTimes)
            std::printf("  %-60s %7.2f ms  %6.2f x memcpy\n", name.c_str(), seconds * 1e3,
                        seconds / memcpyTime->second);
    }

private:
    std::map<std::string, double> FTimes;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
