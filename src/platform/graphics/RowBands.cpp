// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/RowBands.h"
#include "core/Processors.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this many bytes a band, one thread is quicker than starting others.
constexpr std::size_t kBytesPerBand = 8 * 1024 * 1024;
constexpr int kMaxBands = 4;

} // namespace

void RunInRowBands(int rows, std::size_t bytes, const std::function<void(int, int)>& work) {
    if (rows <= 0) return;
    const int limit = std::min({kMaxBands, UsableProcessors(), rows});
    const int bands =
        static_cast<int>(std::clamp<std::size_t>(bytes / kBytesPerBand, 1, std::size_t(limit)));
    if (bands == 1) {
        work(0, rows);
        return;
    }
    auto first = [&](int band) { return static_cast<int>(std::int64_t(rows) * band / bands); };
    std::vector<std::thread> workers;
    std::vector<int> bandsHere{0};
    for (int band = 1; band < bands; ++band) {
        try {
            workers.emplace_back(std::cref(work), first(band), first(band + 1));
        } catch (const std::system_error&) {
            bandsHere.push_back(band);
        }
    }
    // The workers are joined even when a band here fails, then the failure goes on.
    std::exception_ptr failure;
    try {
        for (int band : bandsHere)
            work(first(band), first(band + 1));
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::thread& worker : workers)
        worker.join();
    if (failure) std::rethrow_exception(failure);
}
