// SPDX-License-Identifier: GPL-2.0-or-later
// The batch window's thumbnails of a folder of 200 photographs (copies of one 12-megapixel
// sample by default): the window choosing the folder and drawing every thumbnail on its
// worker threads, against the program's reader decoding each file whole on one thread.
// Prints the ratio of the two.
//
//   thumbnail_bench [PHOTO] [--benchmark_...]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <QApplication>

#include "app/Multiplier.h"
#include "app/MultiplierThumbnails.h"
#include "app/export/ExportLayouts.h"
#include "core/Processors.h"
#include "graphics/PictureFormats.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 200;
std::string gPhoto = LUMIVEL_SAMPLES_DIR "/photos/42_IndexError.jpg";
fs::path gFolder;
std::vector<std::string> gPaths;

// The folder: links to the photo, so that every file is read from the page cache alike.
void MakeFolder() {
    gFolder = fs::temp_directory_path() / ("lumivel-thumbnail-bench-" + std::to_string(getpid()));
    fs::create_directories(gFolder);
    for (int i = 0; i < kPhotos; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo%03d.jpg", i);
        fs::create_symlink(fs::absolute(gPhoto), gFolder / name);
        gPaths.push_back((gFolder / name).string());
    }
}

void DecodeWholeOneThread(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& path : gPaths)
            benchmark::DoNotOptimize(ReadPictureFile(path));
}

void WindowThumbnails(benchmark::State& state) {
    TMultipleForm form;
    for (auto _ : state) {
        form.OpenFolder(QString::fromStdString(gFolder.string()));
        while (form.PendingThumbnails() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (form.Thumbnails().size() != static_cast<std::size_t>(kPhotos))
            state.SkipWithError("not every photo got a thumbnail");
    }
}

void ThumbnailsOneThread(benchmark::State& state) {
    const QColor background(94, 26, 31), frame(160, 160, 160);
    for (auto _ : state)
        for (const std::string& path : gPaths)
            benchmark::DoNotOptimize(MakeThumbnail(path, kThumbnailSize, background, frame));
}

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class TTimesReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                Seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] != '-') {
        gPhoto = argv[1];
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TExportServices services;
    MakeFolder();
    std::printf("%d links to %s; %d threads for thumbnails\n", kPhotos, gPhoto.c_str(),
                UsableProcessors());
    benchmark::RegisterBenchmark("DecodeWholeOneThread", DecodeWholeOneThread)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ThumbnailsOneThread", ThumbnailsOneThread)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("WindowThumbnails", WindowThumbnails)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* reference) {
        if (reporter.Seconds.count(ours) && reporter.Seconds[reference] > 0)
            std::printf("%s / %s: %.3f\n", ours, reference,
                        reporter.Seconds[ours] / reporter.Seconds[reference]);
    };
    ratio("WindowThumbnails", "DecodeWholeOneThread");
    ratio("ThumbnailsOneThread", "DecodeWholeOneThread");
    benchmark::Shutdown();
    fs::remove_all(gFolder);
    return 0;
}
