#!/usr/bin/env bash
# Sets up, checks the formatting, builds with warnings as errors and runs every test: the
# release build's tests, every test again under address and undefined-behaviour sanitizers,
# the tests of the code that starts worker threads under the thread sanitizer, and a replay
# of every fuzz target's corpus.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
LUMIVEL_WERROR=ON scripts/setup.sh
jobs=$(nproc)

echo "== Formatting"
scripts/format.sh --check

echo "== Layers"
scripts/layers.sh

echo "== Every header compiles on its own"
cmake --build --preset release --target lumivel_header_check -j "$jobs"

# Tests that need a real X server (clipboard, screenshots) find one here; the rest use
# Qt's offscreen platform.
run_with_display() {
    if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1600x1200x24" "$@"; else "$@"; fi
}

# The shared sample pictures beside the clone: required when the folder is there (a test
# that misses one fails); otherwise the tests that need them are counted and named below.
samples="$(cd .. && pwd)/shared/samples"
if [ -d "$samples" ]; then
    export LUMIVEL_REQUIRE_SAMPLES=1
else
    export LUMIVEL_SKIPPED_SAMPLES_LOG
    LUMIVEL_SKIPPED_SAMPLES_LOG=$(mktemp)
fi
# One line at the end, whatever the outcome.
report_missing_samples() {
    [ -n "${LUMIVEL_SKIPPED_SAMPLES_LOG:-}" ] || return 0
    echo "== The shared samples are missing ($samples):" \
        "$(sort -u "$LUMIVEL_SKIPPED_SAMPLES_LOG" | wc -l) tests did not run"
    rm -f "$LUMIVEL_SKIPPED_SAMPLES_LOG"
}
trap report_missing_samples EXIT

echo "== Tests (release)"
run_with_display ctest --preset release -j "$jobs"

echo "== Tests under address and undefined-behaviour sanitizers"
cmake --preset asan -DLUMIVEL_WERROR=ON >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_with_display ctest --preset asan -j "$jobs" --no-tests=error

echo "== Threaded tests under the thread sanitizer"
cmake --preset tsan -DLUMIVEL_WERROR=ON >/dev/null
cmake --build --preset tsan -j "$jobs" --target lumivel_registered_tests
run_with_display ctest --preset tsan -j "$jobs" --no-tests=error

if [ -n "$(find fuzz -name '*.cpp' -print -quit)" ]; then
    echo "== Fuzz targets: seed corpora and saved crashers"
    scripts/fuzz.sh replay
fi
