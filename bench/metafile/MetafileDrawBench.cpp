// SPDX-License-Identifier: GPL-2.0-or-later
// What drawing every valid sample metafile into an 800 x 600 rectangle costs: smoothed into
// a picture in memory (drawn four times larger without antialiasing, then averaged), against
// the reference of playing the records as vectors onto a pixmap of the same raster engine.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "graphics/Metafile.h"

namespace {

const std::vector<std::unique_ptr<TMetafile>>& Samples() {
    // Built on the first call and kept until the program ends, so both benchmarks draw the same
    // metafiles in the same order.
    static const std::vector<std::unique_ptr<TMetafile>> samples = [] {
        std::vector<std::unique_ptr<TMetafile>> read;
        for (const char* kind : {"emf", "wmf"}) {
            const std::filesystem::path folder =
                std::filesystem::path(LUMIVEL_SAMPLES_DIR) / kind / "valid";
            // directory_iterator would throw on a missing folder; skipping it leaves the list
            // shorter, or empty when neither folder exists.
            if (!std::filesystem::is_directory(folder)) continue;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                std::ifstream in(entry.path(), std::ios::binary);
                const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
                // A file rejected as an invalid picture is left out and reading goes on with the
                // next one; any other exception still escapes.
                try {
                    read.push_back(kind[0] == 'e'
                                       ? TMetafile::ReadEnhanced(bytes.data(), bytes.size())
                                       : TMetafile::ReadWindows(bytes.data(), bytes.size()));
                } catch (const EInvalidGraphic&) {
                }
            }
        }
        return read;
    }();
    return samples;
}

template <class Surface> void DrawAll(benchmark::State& state, Surface& surface) {
    for (auto _ : state) {
        for (const auto& metafile : Samples()) {
            // A new painter for each metafile keeps the pen, clip and transform of one from
            // reaching the next. The surface is not cleared in between, so the pictures pile up on
            // it.
            QPainter painter(&surface);
            metafile->StretchDraw(painter, QRect(0, 0, 800, 600));
        }
    }
    // A plain count, not a rate: the reported time covers the whole set, so 200 ms with 50
    // pictures is 4 ms each.
    state.counters["pictures"] = double(Samples().size());
}

void SmoothedIntoPicture(benchmark::State& state) {
    QImage surface(800, 600, QImage::Format_RGB32);
    surface.fill(Qt::white);
    DrawAll(state, surface);
}
BENCHMARK(SmoothedIntoPicture)->Unit(benchmark::kMillisecond);

void ReferenceVectorsOntoPixmap(benchmark::State& state) {
    QPixmap surface(800, 600);
    surface.fill(Qt::white);
    DrawAll(state, surface);
}
BENCHMARK(ReferenceVectorsOntoPixmap)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QGuiApplication is constructed, so this must come first.
    // A value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before the benchmarks run, since QPixmap needs it. It also takes Qt's own options
    // out of argv before the benchmark library parses the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
