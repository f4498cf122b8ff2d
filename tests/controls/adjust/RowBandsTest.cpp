// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

#include "AdjustReference.h"
#include "core/Processors.h"
#include "graphics/RowBands.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

} // namespace

// Every row is done exactly once, in bands of whole rows that tile [0, rows); large inputs
// are split, small ones stay in one band on the calling thread.
TEST(RowBands, EveryRowOnceInDisjointBands) {
    struct TCase {
        int Rows;
        std::size_t Bytes;
        bool Split;
    };
    const bool several = UsableProcessors() > 1;
    for (const TCase& c : {TCase{1, 0, false}, TCase{7, kMiB, false}, TCase{3, 500 * kMiB, true},
                           TCase{4000, 72 * kMiB, true}, TCase{4001, 17 * kMiB, true}}) {
        std::vector<std::atomic<int>> done(static_cast<std::size_t>(c.Rows));
        std::mutex lock;
        std::set<std::pair<int, int>> bands;
        std::set<std::thread::id> threads;
        RunInRowBands(c.Rows, c.Bytes, [&](int first, int end) {
            for (int y = first; y < end; ++y)
                ++done[static_cast<std::size_t>(y)];
            std::lock_guard<std::mutex> guard(lock);
            bands.insert({first, end});
            threads.insert(std::this_thread::get_id());
        });
        for (int y = 0; y < c.Rows; ++y)
            EXPECT_EQ(done[std::size_t(y)].load(), 1) << y;
        int next = 0;
        for (const auto& [first, end] : bands) {
            EXPECT_EQ(first, next);
            EXPECT_LT(first, end);
            next = end;
        }
        EXPECT_EQ(next, c.Rows);
        EXPECT_LE(bands.size(), 4u);
        EXPECT_EQ(bands.size() > 1, c.Split && several) << c.Rows << " rows";
        if (!c.Split) {
            EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
        }
    }
}

// Narrowed to one processor, then two (as taskset does), the bands follow the set: a large
// picture gets no more bands than processors, and with one it stays on the calling thread.
TEST(RowBands, NoMoreBandsThanTheProcessorsTheProcessMayUse) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
    for (std::size_t allowed : {std::size_t(1), std::size_t(2)}) {
        if (cpus.size() < allowed) continue;
        SCOPED_TRACE(allowed);
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        for (std::size_t i = 0; i < allowed; ++i)
            CPU_SET(cpus[i], &narrow);
        ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
        EXPECT_EQ(UsableProcessors(), static_cast<int>(allowed));
        std::mutex lock;
        std::set<std::thread::id> threads;
        int bands = 0;
        RunInRowBands(4000, 500 * kMiB, [&](int, int) {
            std::lock_guard<std::mutex> guard(lock);
            ++bands;
            threads.insert(std::this_thread::get_id());
        });
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        EXPECT_EQ(bands, static_cast<int>(allowed));
        if (allowed == 1) {
            EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
        }
    }
}

TEST(RowBands, NoRowsRunsNothing) {
    bool ran = false;
    RunInRowBands(0, 100 * kMiB, [&](int, int) { ran = true; });
    EXPECT_FALSE(ran);
}

// A picture large enough to be split into bands, adjusted in place.
TEST(AdjustPixels, InPlaceInBandsMatchesTheReference) {
    TBitmap base = RandomBitmap(2400, kSanitized ? 1200 : 2400, 5);
    const TAdjustValues v{.Brightness = 30, .Contrast = 41, .Saturation = 30};
    const TBitmap want = ReferenceAdjust(base, nullptr, v);
    AdjustPixels(base, nullptr, base, v);
    EXPECT_TRUE(SamePixels(base, want));
}
