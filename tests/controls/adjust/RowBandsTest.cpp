// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

#include "AdjustReference.h"
#include "core/Processors.h"
#include "graphics/RowBands.h"

namespace {

// Checks how picture rows are shared out among threads, first through RunInRowBands directly and
// then through AdjustPixels on random pictures. The callbacks record row ranges and thread ids
// under a mutex, and the record is read without it afterwards, so the tests count on the call
// returning only when its bands are done. Results of the adjustment pass are compared with
// ReferenceAdjust. Where more than one thread is expected, the tests first ask UsableProcessors,
// so they also hold on a machine with a single processor.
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
        // Atomic counters, because two overlapping bands would raise the same row's count from two
        // threads; the test should then read 2, not suffer a data race.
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
        // The set is ordered by first row, whatever order the bands finished in. Each band must
        // start where the last one ended, so a gap or an overlap shows as first != next, and the
        // final next must reach the row count.
        int next = 0;
        for (const auto& [first, end] : bands) {
            EXPECT_EQ(first, next);
            EXPECT_LT(first, end);
            next = end;
        }
        EXPECT_EQ(next, c.Rows);
        EXPECT_LE(bands.size(), 4u);
        // On a single processor even the 500 MiB case is expected to stay in one band.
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
        // Filled from cpus because the permitted numbers need not start at 0: if the process may
        // use 4 to 7, the first round keeps 4 and the second 4 and 5.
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
        // Restored before the band counts are checked, because the narrowed set would otherwise
        // stay with this thread and the threads it starts later.
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        EXPECT_EQ(bands, static_cast<int>(allowed));
        if (allowed == 1) {
            EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
        }
    }
}

TEST(RowBands, NoRowsRunsNothing) {
    bool ran = false;
    // The byte count alone would ask for several bands, but with no rows the callback must not run
    // even once with an empty range.
    RunInRowBands(0, 100 * kMiB, [&](int, int) { ran = true; });
    EXPECT_FALSE(ran);
}

// A picture large enough to be split into bands, adjusted in place.
TEST(AdjustPixels, InPlaceInBandsMatchesTheReference) {
    TBitmap base = RandomBitmap(2400, kSanitized ? 1200 : 2400, 5);
    const TAdjustValues v{.Brightness = 30, .Contrast = 41, .Saturation = 30};
    // Computed before the pass, which overwrites base.
    const TBitmap want = ReferenceAdjust(base, nullptr, v);
    AdjustPixels(base, nullptr, base, v);
    EXPECT_TRUE(SamePixels(base, want));
}

// Rows handed on as they are written: whole groups, each once, already adjusted when
// handed on, the bands of a large picture on several threads, the last group shorter.
TEST(AdjustPixels, InBandsHandsOnEachGroupOnceWritten) {
    struct TCase {
        int Width, Height, Rows;
    };
    const int tall = kSanitized ? 1200 : 2400;
    // 5 rows by 2 give the groups 0-2, 2-4 and 4-5, by 9 the single group 0-5. 2400 rows by 18 or
    // by 7 both leave a last group of 6. A group size of 0 counts as 1.
    for (const TCase& c : {TCase{2400, tall, 18}, TCase{2400, tall, 7}, TCase{31, 5, 1},
                           TCase{31, 5, 2}, TCase{31, 5, 9}, TCase{2, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " by " +
                     std::to_string(c.Rows));
        const TBitmap base = RandomBitmap(c.Width, c.Height, 9);
        const TAdjustValues v{.Brightness = -12, .Contrast = 30, .Saturation = 50};
        const TBitmap want = ReferenceAdjust(base, nullptr, v);
        TBitmap dest(c.Width, c.Height, TPixelFormat::pf24bit);
        const std::uint8_t* bits = dest.ScanLine(0);
        const std::ptrdiff_t stride = dest.BytesPerLine();
        const std::size_t rowBytes = std::size_t(c.Width) * 3;

        std::mutex lock;
        std::set<std::pair<int, int>> groups;
        std::set<std::thread::id> threads;
        bool written = true;
        const TAdjustedRows adjusted{
            c.Rows, [&](int first, int end) {
                bool same = true;
                for (int y = first; y < end; ++y)
                    same = same && std::memcmp(bits + y * stride, want.ScanLine(y), rowBytes) == 0;
                // The rows are compared before the lock is taken, so the bands can run side by
                // side; only the shared flag and the sets need it.
                std::lock_guard<std::mutex> guard(lock);
                written = written && same;
                EXPECT_TRUE(groups.insert({first, end}).second);
                threads.insert(std::this_thread::get_id());
            }};
        AdjustPixels(base, nullptr, dest, v, TAdjustPath::Best, &adjusted);

        EXPECT_TRUE(written);
        EXPECT_TRUE(SamePixels(dest, want));
        const int rows = std::max(1, c.Rows);
        int next = 0;
        for (const auto& [first, end] : groups) {
            EXPECT_EQ(first, next);
            EXPECT_EQ(end, std::min(c.Height, first + rows));
            next = end;
        }
        EXPECT_EQ(next, c.Height);
        // 2400 x 2400 pixels take 17,280,000 bytes, just over 16 MiB (16,777,216). The 1200 rows
        // used under the sanitizers take half of that, so no second thread is demanded there.
        if (rowBytes * std::size_t(c.Height) >= 16 * kMiB && UsableProcessors() > 1) {
            EXPECT_GT(threads.size(), 1u);
        }
    }
}
