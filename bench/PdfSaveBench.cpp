// SPDX-License-Identifier: GPL-2.0-or-later
// SaveToStream of a document holding 50 image streams of 2 MB each, into a
// memory stream, against memcpy of the same bytes into a buffer of the same
// size. Both outputs are allocated and touched before timing, so what is
// measured is the writer's path from image buffers to the output. Prints the
// ratio of the two throughputs at the end (goal: at least 0.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pdf/PdfDoc.h"

namespace {

constexpr int kImages = 50;
constexpr std::size_t kImageBytes = 2u << 20;

// The canvas selects "Arial" on every new page: a plain font kind stands in for it.
class TBenchFont : public TPdfFont {
public:
    TBenchFont(TPdfObjectMgr* registry, const std::string& name) : TPdfFont(registry, name) {
        auto* dict = new TPdfDictionary(registry);
        registry->AddObject(dict);
        dict->SetEntry("Type", std::make_unique<TPdfName>("Font"));
        SetData(dict);
    }
};

struct Fixture {
    TPdfDoc doc;
    std::vector<const std::vector<std::uint8_t>*> images;
    std::size_t imageBytes = 0;

    Fixture() {
        RegisterFontClass<TBenchFont>("Arial");
        doc.StartDocument();
        doc.AddPage();
        std::mt19937 random(42);
        for (int i = 0; i < kImages; ++i) {
            auto image = std::make_unique<TPdfImage>();
            image->StreamDict()->SetEntry("Type", std::make_unique<TPdfName>("XObject"));
            image->StreamDict()->SetEntry("Subtype", std::make_unique<TPdfName>("Image"));
            std::vector<std::uint8_t> data(kImageBytes);
            for (auto& b : data)
                b = static_cast<std::uint8_t>(random());
            image->StreamData()->Write(data.data(), data.size());
            images.push_back(&image->StreamData()->Bytes());
            imageBytes += data.size();
            std::string name = "Img" + std::to_string(i);
            doc.AddImage(name, std::move(image));
            doc.GetCanvas()->DrawXObject(name, 0, 0, 596, 842);
        }
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_SaveToStream(benchmark::State& state) {
    Fixture& f = Shared();
    TMemoryStream out;
    f.doc.SaveToStream(out); // sizes and touches the output once
    for (auto _ : state) {
        f.doc.SaveToStream(out);
        benchmark::DoNotOptimize(out.Bytes().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * out.Size());
    state.counters["file_MB"] = static_cast<double>(out.Size()) / (1 << 20);
}

void BM_Memcpy(benchmark::State& state) {
    Fixture& f = Shared();
    std::vector<std::uint8_t> out(f.imageBytes, 1);
    for (auto _ : state) {
        std::uint8_t* p = out.data();
        for (const auto* image : f.images) {
            std::memcpy(p, image->data(), image->size());
            p += image->size();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.imageBytes));
}

BENCHMARK(BM_SaveToStream)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each run's throughput so that the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                FThroughput[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> FThroughput;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto save = reporter.FThroughput.find("BM_SaveToStream");
    auto copy = reporter.FThroughput.find("BM_Memcpy");
    if (save != reporter.FThroughput.end() && copy != reporter.FThroughput.end() &&
        copy->second > 0)
        std::printf("SaveToStream throughput / memcpy throughput: %.2f (goal: at least 0.50)\n",
                    save->second / copy->second);
    benchmark::Shutdown();
    return 0;
}
