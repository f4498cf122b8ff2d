// SPDX-License-Identifier: GPL-2.0-or-later
// What a paint of the 321 x 321 pane costs with a 12-megapixel photo: from the viewer's
// scaled copy, and when the copy must be remade after a change, against the reference of
// scaling the whole photo into the pane at every paint (bilinear, so without the averaging
// the copy gets). The averaging reduction alone is compared with a memcpy of the photo.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QPainter>

#include "controls/BoxReduce.h"
#include "controls/ImageAdapter.h"
#include "graphics/Bitmap.h"

namespace {

constexpr int kPhotoWidth = 4032;
constexpr int kPhotoHeight = 3024;

const TBitmap& Photo() {
    static const TBitmap photo = [] {
        TBitmap bitmap(kPhotoWidth, kPhotoHeight);
        for (int y = 0; y < kPhotoHeight; ++y) {
            uchar* row = bitmap.ScanLine(y);
            for (int x = 0; x < kPhotoWidth; ++x) {
                row[3 * x] = uchar(x * 7 + y);
                row[3 * x + 1] = uchar(x ^ y);
                row[3 * x + 2] = uchar(y * 3);
            }
        }
        return bitmap;
    }();
    return photo;
}

QImage PaneSurface() {
    QImage surface(321, 321, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::white);
    return surface;
}

void ViewerPaintFromScaledCopy(benchmark::State& state) {
    TImageAdapter viewer;
    viewer.resize(321, 321);
    viewer.Picture().SetGraphic(&Photo());
    QImage surface = PaneSurface();
    viewer.render(&surface); // makes the scaled copy
    for (auto _ : state) {
        viewer.render(&surface);
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(ViewerPaintFromScaledCopy)->Unit(benchmark::kMicrosecond);

void ViewerPaintAfterPictureChange(benchmark::State& state) {
    TImageAdapter viewer;
    viewer.resize(321, 321);
    viewer.Picture().SetGraphic(&Photo());
    QImage surface = PaneSurface();
    for (auto _ : state) {
        viewer.Picture().Changed(); // as after an adjustment pass
        viewer.render(&surface);
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(ViewerPaintAfterPictureChange)->Unit(benchmark::kMicrosecond);

// The reference: the full photo scaled into the pane rectangle at every paint.
void ReferenceScaleWholePhotoEveryPaint(benchmark::State& state) {
    QImage surface = PaneSurface();
    const QRect target(0, 40, 321, 240);
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, Photo().Image());
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(ReferenceScaleWholePhotoEveryPaint)->Unit(benchmark::kMicrosecond);

// The averaging reduction alone, against copying the same photo bytes.
void BoxReducePhotoByTwelve(benchmark::State& state) {
    for (auto _ : state) {
        QImage reduced = BoxReduceBgr(Photo().Image(), 12, 12);
        benchmark::DoNotOptimize(reduced.constBits());
    }
    state.SetBytesProcessed(state.iterations() * Photo().Image().sizeInBytes());
}
BENCHMARK(BoxReducePhotoByTwelve)->Unit(benchmark::kMicrosecond);

void ReferenceMemcpyPhoto(benchmark::State& state) {
    const QImage& photo = Photo().Image();
    std::vector<uchar> copy(photo.sizeInBytes());
    for (auto _ : state) {
        std::memcpy(copy.data(), photo.constBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * photo.sizeInBytes());
}
BENCHMARK(ReferenceMemcpyPhoto)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then each viewer figure as a ratio of the reference.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            FTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        Ratio("ViewerPaintFromScaledCopy", "ReferenceScaleWholePhotoEveryPaint");
        Ratio("ViewerPaintAfterPictureChange", "ReferenceScaleWholePhotoEveryPaint");
        Ratio("BoxReducePhotoByTwelve", "ReferenceMemcpyPhoto");
    }

private:
    void Ratio(const std::string& name, const std::string& reference) {
        if (!FTimes.count(name) || !FTimes.count(reference)) return;
        std::printf("%s: %.3f x %s\n", name.c_str(), FTimes[name] / FTimes[reference],
                    reference.c_str());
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
