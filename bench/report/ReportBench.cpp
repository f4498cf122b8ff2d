// SPDX-License-Identifier: GPL-2.0-or-later
// A report of 50 pages, each a 12-megapixel JPEG item, from BeginDocument to EndDocument
// (conversion, page content, the whole file written, synced and put in place), against
// writing the same 50 JPEG streams to a file from 50 copies in memory and syncing it. Prints the
// time ratio (goal: at most 1.2) and the report's peak memory against the JPEG bytes it holds
// (goal: below 1.3 x the JPEG bytes plus one decoded picture).
//
// The picture is the 12-megapixel sample photograph when the shared samples are there,
// otherwise a synthetic 4000 x 3000 picture encoded at quality 80. Files go to
// $LUMIVEL_BENCH_DIR, or the system's temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../RatioReporter.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegImage.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfImages.h"
#include "report/PRJpegImage.h"
#include "report/PReport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 50;

fs::path BenchDir() {
    const char* dir = std::getenv("LUMIVEL_BENCH_DIR");
    return dir && *dir ? fs::path(dir) : fs::temp_directory_path();
}

std::unique_ptr<TJPEGImage> TwelveMegapixelJpeg() {
    auto jpeg = std::make_unique<TJPEGImage>();
    fs::path photo = fs::path(LUMIVEL_SAMPLES_DIR) / "photos" / "42_IndexError.jpg";
    if (fs::exists(photo)) {
        std::ifstream in(photo, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        jpeg->LoadFromData(bytes.data(), bytes.size());
    } else {
        // Smooth gradients with some noise, so that the data are photograph-sized.
        QImage pixels(4000, 3000, QImage::Format_BGR888);
        std::mt19937 random(42);
        for (int y = 0; y < pixels.height(); ++y) {
            std::uint8_t* row = pixels.scanLine(y);
            for (int x = 0; x < pixels.width(); ++x) {
                int noise = static_cast<int>(random() % 24);
                row[3 * x] = static_cast<std::uint8_t>((x / 16 + noise) & 255);
                row[3 * x + 1] = static_cast<std::uint8_t>((y / 12 + noise) & 255);
                row[3 * x + 2] = static_cast<std::uint8_t>(((x + y) / 28 + noise) & 255);
            }
        }
        jpeg->Assign(TBitmap(pixels));
        jpeg->SetCompressionQuality(80);
    }
    jpeg->Data(); // stored now, so that copies share the bytes
    return jpeg;
}

// The single-picture layout with a new image on every page, as the batch export prints.
struct TLayout {
    // First of all: pages need their fonts when they are made.
    struct TRegistered {
        TRegistered() {
            RegisterStandardFonts();
            RegisterStandardImageCreators();
        }
    } Registered;

    TLayout() {
        Page.SetBounds(0, 0, 794, 1123);
        Page.SetMarginBottom(20);
        Panel.SetParent(&Page);
        Panel.SetAlign(alClient);
        Item.SetName("PRJpegImage1");
        Item.SetParent(&Panel);
        Item.SetBounds(44, 44, 640, 960);
        Item.SetSharedImage(false);
    }
    TPReport Report;
    TPRPage Page;
    TPRLayoutPanel Panel;
    TPRJpegImage Item;
};

struct TFixture {
    std::unique_ptr<TJPEGImage> Jpeg = TwelveMegapixelJpeg();
    TLayout Layout;
    fs::path ReportFile = BenchDir() / "lumivel-report-bench.pdf";
    fs::path BytesFile = BenchDir() / "lumivel-report-bench.bin";
};

TFixture& Shared() {
    static TFixture fixture;
    return fixture;
}

void PrintReport(TFixture& f) {
    f.Layout.Report.SetFileName(f.ReportFile.string());
    f.Layout.Report.BeginDocument();
    for (int page = 0; page < kPages; ++page) {
        f.Layout.Item.Picture()->SetGraphic(f.Jpeg.get());
        f.Layout.Report.PrintPage(&f.Layout.Page);
    }
    f.Layout.Report.EndDocument();
}

// The document holds one copy of the JPEG bytes per page; so does the reference, so that
// both write from memory rather than one of them from a cache-hot buffer.
const std::vector<std::vector<std::uint8_t>>& PageCopies(TFixture& f) {
    static const std::vector<std::vector<std::uint8_t>> copies(kPages, f.Jpeg->Data());
    return copies;
}

void WriteBytes(TFixture& f) {
    TFileStream out(f.BytesFile.string(), TFileStream::TMode::fmCreate);
    for (const std::vector<std::uint8_t>& bytes : PageCopies(f))
        out.Write(bytes.data(), bytes.size());
    out.Flush(true);
    out.Close();
}

void BM_Report50Pages(benchmark::State& state) {
    TFixture& f = Shared();
    for (auto _ : state)
        PrintReport(f);
    state.SetBytesProcessed(state.iterations() * kPages *
                            static_cast<std::int64_t>(f.Jpeg->Data().size()));
    state.counters["file_MB"] = static_cast<double>(fs::file_size(f.ReportFile)) / (1 << 20);
}

void BM_WriteSameBytes(benchmark::State& state) {
    TFixture& f = Shared();
    for (auto _ : state)
        WriteBytes(f);
    state.SetBytesProcessed(state.iterations() * kPages *
                            static_cast<std::int64_t>(f.Jpeg->Data().size()));
}

// Disk writes vary from run to run: the ratio is taken between medians of five runs each.
BENCHMARK(BM_Report50Pages)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteSameBytes)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

long StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
    return -1;
}

// The growth of the peak resident size over one report, from a reset peak.
void MeasurePeakMemory(TFixture& f) {
    std::ofstream("/proc/self/clear_refs") << "5"; // resets VmHWM to the current size
    long before = StatusKiB("VmRSS:");
    PrintReport(f);
    long peak = StatusKiB("VmHWM:");
    double jpegMiB =
        static_cast<double>(kPages) * static_cast<double>(f.Jpeg->Data().size()) / (1 << 20);
    double decodedMiB = 3.0 * f.Jpeg->Width() * f.Jpeg->Height() / (1 << 20);
    double growthMiB = static_cast<double>(peak - before) / 1024;
    std::printf("\nPicture %d x %d, %.2f MiB of JPEG data per page, %.1f MiB for %d pages\n",
                f.Jpeg->Width(), f.Jpeg->Height(),
                static_cast<double>(f.Jpeg->Data().size()) / (1 << 20), jpegMiB, kPages);
    std::printf("Peak memory of one report: %.1f MiB above the %.1f MiB before it = %.3f x the "
                "JPEG bytes (goal: below 1.3 x JPEG + %.1f MiB decoded = %.1f MiB)\n",
                growthMiB, static_cast<double>(before) / 1024, growthMiB / jpegMiB, decodedMiB,
                1.3 * jpegMiB + decodedMiB);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MeasurePeakMemory(Shared());
    TRatioReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("BM_Report50Pages", "BM_WriteSameBytes"))
        std::printf("\nReport / writing the same bytes: %.3f in time (goal: at most 1.2), %.3f in "
                    "processor time\n",
                    r, reporter.Ratio("BM_Report50Pages", "BM_WriteSameBytes", true));
    std::error_code ignored;
    fs::remove(Shared().ReportFile, ignored);
    fs::remove(Shared().BytesFile, ignored);
    return 0;
}
