// SPDX-License-Identifier: GPL-2.0-or-later
// The batch window's thumbnails of a folder of 200 photographs (copies of one 12-megapixel
// sample by default): the window choosing the folder and drawing every thumbnail on its
// worker threads, against the program's reader decoding each file whole on one thread.
// Prints the ratio of the two. The same on one thread for 200 photographs that carry an EXIF
// preview of 160 pixels (the sample photographs given one of our own making, as cameras
// write it), whose thumbnails come from the previews: goal at most 0.02 x decoding them
// whole.
//
//   thumbnail_bench [PHOTO] [--benchmark_...]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>

#include "../RatioReporter.h"
#include "ExifBlock.h"
#include "app/Multiplier.h"
#include "app/MultiplierThumbnails.h"
#include "app/export/ExportLayouts.h"
#include "core/Processors.h"
#include "graphics/JpegCodec.h"
#include "graphics/JpegReducedDecode.h"
#include "graphics/PictureFormats.h"
#include "graphics/ReaderLimits.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 200;
std::string gPhoto = LUMIVEL_SAMPLES_DIR "/photos/42_IndexError.jpg";
fs::path gFolder;
std::vector<std::string> gPaths;
fs::path gPreviewFolder;
std::vector<std::string> gPreviewPaths;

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

// The folder of photographs with previews: each sample photograph once with a preview of
// 160 pixels on its long side, then links to them in turn.
void MakePreviewFolder() {
    gPreviewFolder =
        fs::temp_directory_path() / ("lumivel-preview-bench-" + std::to_string(getpid()));
    fs::create_directories(gPreviewFolder / "originals");
    std::vector<fs::path> originals;
    for (const auto& entry : fs::directory_iterator(fs::path(gPhoto).parent_path())) {
        if (entry.path().extension() != ".jpg") continue;
        const std::vector<std::uint8_t> photo = ReadPictureBytes(entry.path().string());
        const TReducedJpeg reduced = DecodeJpegReduced(photo.data(), photo.size(), 160);
        const QImage small =
            reduced.Pixels.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const std::vector<std::uint8_t> file =
            WithExifBlock(photo, 1, EncodeJpeg(small, 80, false));
        const fs::path path = gPreviewFolder / "originals" / entry.path().filename();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size()) std::abort();
        std::fclose(out);
        originals.push_back(path);
    }
    for (int i = 0; i < kPhotos && !originals.empty(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo%03d.jpg", i);
        fs::create_symlink(originals[static_cast<std::size_t>(i) % originals.size()],
                           gPreviewFolder / name);
        gPreviewPaths.push_back((gPreviewFolder / name).string());
    }
}

void PreviewFilesDecodeWholeOneThread(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& path : gPreviewPaths)
            benchmark::DoNotOptimize(ReadPictureFile(path));
}

void PreviewThumbnailsOneThread(benchmark::State& state) {
    const QColor background(94, 26, 31), frame(160, 160, 160);
    for (auto _ : state)
        for (const std::string& path : gPreviewPaths)
            benchmark::DoNotOptimize(MakeThumbnail(path, kThumbnailSize, background, frame));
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

} // namespace

int main(int argc, char** argv) {
    TakePhotoArgument(argc, argv, gPhoto);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TExportServices services;
    MakeFolder();
    MakePreviewFolder();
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
    benchmark::RegisterBenchmark("PreviewFilesDecodeWholeOneThread",
                                 PreviewFilesDecodeWholeOneThread)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("PreviewThumbnailsOneThread", PreviewThumbnailsOneThread)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* reference) {
        if (const double r = reporter.Ratio(ours, reference))
            std::printf("%s / %s: %.3f\n", ours, reference, r);
    };
    ratio("WindowThumbnails", "DecodeWholeOneThread");
    ratio("ThumbnailsOneThread", "DecodeWholeOneThread");
    ratio("PreviewThumbnailsOneThread", "PreviewFilesDecodeWholeOneThread");
    benchmark::Shutdown();
    fs::remove_all(gFolder);
    fs::remove_all(gPreviewFolder);
    return 0;
}
