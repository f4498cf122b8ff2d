// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

// The shared sample pictures lie beside the clone, in ../shared/samples. A clone without
// them runs every other test; scripts/test.sh then prints one line naming the folder and
// how many tests did not run. When the folder is there, scripts/test.sh requires the samples
// (LUMIVEL_REQUIRE_SAMPLES=1), and a test that misses one fails instead.
//
//     TEST(Readers, EverySample) {
//         NEED_SAMPLES(SharedSamplesDir() / "bmp");
//         ...
//     }

inline std::filesystem::path SharedSamplesDir() {
    return std::filesystem::path(LUMIVEL_SAMPLES_DIR);
}

inline bool SamplesRequired() {
    const char* value = std::getenv("LUMIVEL_REQUIRE_SAMPLES");
    return value && std::string(value) == "1";
}

// Notes the test that did not run in the file named by LUMIVEL_SKIPPED_SAMPLES_LOG, which
// scripts/test.sh counts.
inline void NoteTestWithoutSamples() {
    const char* log = std::getenv("LUMIVEL_SKIPPED_SAMPLES_LOG");
    if (!log || !*log) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::ofstream(log, std::ios::app)
        << (test ? test->test_suite_name() : "") << '.' << (test ? test->name() : "") << '\n';
}

// Ends the test: a failure when the samples are required, a skip otherwise.
#define SAMPLES_MISSING(what)                                                                      \
    do {                                                                                           \
        if (SamplesRequired())                                                                     \
            FAIL() << "missing sample " << (what) << " in " << SharedSamplesDir()                  \
                   << " (the samples are required)";                                               \
        NoteTestWithoutSamples();                                                                  \
        GTEST_SKIP() << "needs the shared samples in " << SharedSamplesDir();                      \
    } while (0)

// Ends the test as SAMPLES_MISSING does when path (a file or folder) does not exist.
#define NEED_SAMPLES(path)                                                                         \
    do {                                                                                           \
        if (!std::filesystem::exists(path)) SAMPLES_MISSING(path);                                 \
    } while (0)
