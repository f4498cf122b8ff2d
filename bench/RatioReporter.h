// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the benchmark programs share: a reporter that keeps each benchmark's time for the
// ratios printed after the table, and the photo a program may be given to measure.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Keeps each benchmark's time per iteration (the median when repeated), in real and in
// processor time.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    std::map<std::string, double> Times;
    std::map<std::string, double> CpuTimes;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                Times[run.run_name.function_name] = run.GetAdjustedRealTime();
                CpuTimes[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // The first benchmark's time over the second's, in real or in processor time; 0 unless
    // both ran.
    double Ratio(const std::string& ours, const std::string& reference, bool cpu = false) const {
        const std::map<std::string, double>& times = cpu ? CpuTimes : Times;
        const auto a = times.find(ours);
        const auto b = times.find(reference);
        return a != times.end() && b != times.end() && b->second > 0 ? a->second / b->second : 0;
    }
};

// A first argument that is no option names the photo to measure: it goes into photo and
// out of the arguments the benchmark library reads.
inline void TakePhotoArgument(int& argc, char** argv, std::string& photo) {
    if (argc < 2 || argv[1][0] == '-') return;
    photo = argv[1];
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    --argc;
}
