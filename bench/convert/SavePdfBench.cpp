// SPDX-License-Identifier: GPL-2.0-or-later
// Save as PDF of a 24-megapixel adjusted picture, from the confirmed dialog to the written
// file (encoding at quality 80, the right pane's new picture, the page, the whole file
// written, synced and put in place), against libjpeg-turbo alone encoding the same pixels
// at quality 80 into memory, in the same run. Prints the ratio (goal: at most 1.1).
// SaveAsPdfClick is the main window's whole command from its button, the save dialog
// (and the question before replacing the file) answered as soon as they come up.
//
// The picture is a shared sample photograph brought to 6000 x 4000 with some grain, or a
// synthetic one when the samples are not there. Files go to $LUMIVEL_BENCH_DIR, or the system's
// temporary folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "../LibjpegReference.h"
#include "../RatioReporter.h"
#include "app/PdfCommands.h"
#include "app/Principal.h"
#include "controls/ImageAdapter.h"
#include "controls/ImageColorizer.h"
#include "graphics/Picture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage TwentyFourMegapixels() {
    const fs::path photo =
        fs::path(LUMIVEL_SAMPLES_DIR) / "photos" / "olena-ivanova-jKb0EfemiLk-unsplash.jpg";
    if (fs::exists(photo)) {
        TPicture picture;
        picture.LoadFromFile(photo.string());
        QImage pixels =
            picture.Bitmap()
                .Image()
                .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_BGR888);
        // Some grain, as a camera of that size gives: enlarged pictures are too smooth.
        std::mt19937 random(24);
        for (int y = 0; y < kHeight; ++y) {
            uchar* row = pixels.scanLine(y);
            for (int i = 0; i < 3 * kWidth; ++i)
                row[i] = uchar(std::clamp(int(row[i]) + int(random() % 13) - 6, 0, 255));
        }
        return pixels;
    }
    QImage pixels(kWidth, kHeight, QImage::Format_BGR888);
    std::mt19937 random(24);
    for (int y = 0; y < kHeight; ++y) {
        uchar* row = pixels.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const int noise = static_cast<int>(random() % 24);
            row[3 * x] = uchar((x / 24 + noise) & 255);
            row[3 * x + 1] = uchar((y / 16 + noise) & 255);
            row[3 * x + 2] = uchar(((x + y) / 40 + noise) & 255);
        }
    }
    return pixels;
}

struct TFixture {
    TFixture() {
        Window.setGeometry(0, 0, 770, 568);
        RightPane = new TImageAdapter(&Window);
        RightPane->setGeometry(409, 16, 321, 321);
        Window.show();
        Adjusted.AdoptGraphic(std::make_unique<TBitmap>(TwentyFourMegapixels()));
    }
    QWidget Window;
    TImageAdapter* RightPane;
    TPdfCommands Commands{&Window};
    TPicture Adjusted;
    const char* Dir = std::getenv("LUMIVEL_BENCH_DIR");
    fs::path File =
        (Dir && *Dir ? fs::path(Dir) : fs::temp_directory_path()) / "lumivel-convert-bench.pdf";
};

// Made after the application object and gone before it.
std::unique_ptr<TFixture> gFixture;

TFixture& Shared() {
    return *gFixture;
}

void SaveAsPdf(benchmark::State& state) {
    TFixture& f = Shared();
    const QString path = QFile::decodeName(f.File.c_str());
    for (auto _ : state) {
        f.Commands.SaveConfirmed(f.Adjusted, f.RightPane->Picture(), path);
        benchmark::DoNotOptimize(f.RightPane->Picture().Graphic());
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(f.File)) / (1 << 20);
}

// Confirms the save dialog with fileName, and the question before replacing it, as soon as
// each comes up.
class TConfirmer {
public:
    explicit TConfirmer(const QString& fileName) : FFileName(fileName) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
        FTimer.start(0);
    }

private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(FFileName);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(QMessageBox::Yes)->click();
        }
    }
    QString FFileName;
    QTimer FTimer;
};

void SaveAsPdfClick(benchmark::State& state) {
    TFixture& f = Shared();
    TPrincipalForm window;
    window.show();
    window.Image1->PictureOriginal().SetGraphic(f.Adjusted.Graphic());
    const QString path = QFile::decodeName(f.File.c_str());
    TConfirmer confirmer(path);
    for (auto _ : state) {
        window.Image23Click();
        benchmark::DoNotOptimize(window.Image2->Picture().Graphic());
    }
}

// The library alone: the same blue-green-red rows, quality 80, its default settings.
void EncodeLibjpeg(benchmark::State& state) {
    const QImage& pixels = static_cast<const TBitmap*>(Shared().Adjusted.Graphic())->Image();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeWithLibjpeg(pixels, 80));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gFixture = std::make_unique<TFixture>();
    // Disk writes vary from run to run: medians of several runs each.
    benchmark::RegisterBenchmark("EncodeLibjpeg", EncodeLibjpeg)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(11)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("SaveAsPdf", SaveAsPdf)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(11)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("SaveAsPdfClick", SaveAsPdfClick)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(11)
        ->ReportAggregatesOnly(true);
    // Interleaved, so that the load of a shared machine falls on both alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"SaveAsPdf", "SaveAsPdfClick"})
        if (const double r = reporter.Ratio(name, "EncodeLibjpeg"))
            std::printf("%s / EncodeLibjpeg: %.3f in time, %.3f in processor time "
                        "(goal: at most 1.1)\n",
                        name, r, reporter.Ratio(name, "EncodeLibjpeg", true));
    benchmark::Shutdown();
    fs::remove(Shared().File);
    gFixture.reset();
    return 0;
}
