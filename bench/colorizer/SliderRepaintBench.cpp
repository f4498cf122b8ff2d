// SPDX-License-Identifier: GPL-2.0-or-later
// What one slider step costs on a 24-megapixel photo in the main window's 321 x 321 pane:
// from the new value to the repainted pane (the adjustment pass over every pixel, the pane's
// copy reduced from its rows, then the repaint), and the pass alone, against a memcpy of the
// photo's bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <QApplication>

#include "controls/BoxReduce.h"
#include "controls/ImageColorizer.h"
#include "graphics/Bitmap.h"

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

const TBitmap& Photo() {
    static const TBitmap photo = [] {
        TBitmap bitmap(kPhotoWidth, kPhotoHeight);
        for (int y = 0; y < kPhotoHeight; ++y) {
            uchar* row = bitmap.ScanLine(y);
            for (int x = 0; x < kPhotoWidth; ++x) {
                row[3 * x] = uchar(x * 7 + y);
                row[3 * x + 1] = uchar(x ^ y);
                row[3 * x + 2] = uchar(y * 3 + (x >> 4));
            }
        }
        return bitmap;
    }();
    return photo;
}

// The left pane as the main window sets it up, holding the photo (of no size: a pane that
// shows nothing, so that the setter runs the pass alone).
struct TPane {
    TImageColorizer Colorizer;
    QImage Surface{321, 321, QImage::Format_ARGB32_Premultiplied};
    explicit TPane(int size = 321) {
        Colorizer.resize(size, size);
        Colorizer.SetCenter(true);
        Colorizer.SetProportional(true);
        Colorizer.PictureOriginal().SetGraphic(&Photo());
        Surface.fill(Qt::white);
        Colorizer.render(&Surface);
    }
};

// One slider moves by one step while the others stay where they are.
enum TSlider { kBrightness, kContrast, kSaturation };

void SetSlider(TImageColorizer& c, int slider, int value) {
    switch (slider) {
    case kBrightness:
        c.SetPicBrightness(value);
        break;
    case kContrast:
        c.SetPicContrast(value);
        break;
    default:
        c.SetPicSaturation(value);
        break;
    }
}

// state.range(0): the slider; state.range(1): 1 when the two others stand at 30.
void SliderStepToRepaintedPane(benchmark::State& state) {
    TPane pane;
    const int slider = static_cast<int>(state.range(0));
    if (state.range(1))
        for (int other : {kBrightness, kContrast, kSaturation})
            if (other != slider) SetSlider(pane.Colorizer, other, 30);
    int value = 0;
    for (auto _ : state) {
        value = value == 40 ? 41 : 40;
        SetSlider(pane.Colorizer, slider, value);
        pane.Colorizer.render(&pane.Surface);
        benchmark::DoNotOptimize(pane.Surface.constBits());
    }
    state.SetBytesProcessed(state.iterations() * Photo().Image().sizeInBytes());
}
BENCHMARK(SliderStepToRepaintedPane)
    ->ArgNames({"slider", "othersMoved"})
    ->Args({kBrightness, 0})
    ->Args({kContrast, 0})
    ->Args({kSaturation, 0})
    ->Args({kBrightness, 1})
    ->Args({kSaturation, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void SliderStepPassOnly(benchmark::State& state) {
    TPane pane(0);
    int value = 0;
    for (auto _ : state) {
        value = value == 40 ? 41 : 40;
        pane.Colorizer.SetPicBrightness(value);
        benchmark::DoNotOptimize(pane.Colorizer.PictureProcessed().Graphic());
    }
    state.SetBytesProcessed(state.iterations() * Photo().Image().sizeInBytes());
}
BENCHMARK(SliderStepPassOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pane's reduction of one block row of the photo (18 rows, as a slider step hands them
// on), while they are in the caches; state.range(0) is the device pixel ratio.
void PaneReductionOfCachedRows(benchmark::State& state) {
    const int factor = 18 / static_cast<int>(state.range(0));
    const QImage& photo = Photo().Image();
    const TBoxReduction reduction(photo.width(), factor, factor, factor);
    for (auto _ : state) {
        reduction.Reduce(photo.constBits(), photo.bytesPerLine(), 0, factor);
        benchmark::DoNotOptimize(reduction.Result().constBits());
    }
    state.SetBytesProcessed(state.iterations() * photo.bytesPerLine() * factor);
}
BENCHMARK(PaneReductionOfCachedRows)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void ReferenceMemcpyPhoto(benchmark::State& state) {
    const QImage& photo = Photo().Image();
    std::vector<uchar> copy(photo.sizeInBytes());
    std::memcpy(copy.data(), photo.constBits(), copy.size()); // pages in before timing
    for (auto _ : state) {
        std::memcpy(copy.data(), photo.constBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * photo.sizeInBytes());
}
BENCHMARK(ReferenceMemcpyPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the usual table, then each figure as a multiple of the memcpy.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            FTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, time] : FTimes)
            if (name.rfind("Slider", 0) == 0) Ratio(name, "ReferenceMemcpyPhoto/real_time");
    }

private:
    void Ratio(const std::string& name, const std::string& reference) {
        if (!FTimes.count(name) || !FTimes.count(reference)) return;
        std::printf("%s: %.2f x memcpy (goal: at most 3)\n", name.c_str(),
                    FTimes[name] / FTimes[reference]);
    }
    std::map<std::string, double> FTimes;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
