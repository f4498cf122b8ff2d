#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# libFuzzer targets of the picture readers (clang, address and undefined sanitizers).
#
#   scripts/fuzz.sh replay              build the fuzz preset, then run every target once
#                                       over each file of its seed corpus fuzz/corpus/NAME/
#                                       and its saved crashers fuzz/crashers/NAME/
#   scripts/fuzz.sh run NAME SECONDS [libFuzzer options...]
#                                       fuzz one target; new inputs go to the ignored
#                                       fuzz/corpus-work/NAME/, findings beside it
#   scripts/fuzz.sh list                build, then print the targets
#
# Only the fuzz targets are built (no tests, no programs). LUMIVEL_FUZZ_BUILD_DIR chooses
# the build folder (default build/fuzz, the preset's). Exits non-zero on any crash, leak,
# timeout or build failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LUMIVEL_FUZZ_BUILD_DIR:-build/fuzz}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# The readers do not need a display.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
limits=(-rss_limit_mb=2048 -timeout=10)

build_targets() {
    cmake --preset fuzz -B "$build" -DLUMIVEL_TESTS=OFF -DLUMIVEL_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)" --target lumivel_fuzzers
}

# "name path" lines of every target, as the build wrote them.
targets() {
    grep -v '^\s*$' "$build/fuzz/fuzzers.txt" || true
}

replay() {
    build_targets
    local failed=0 count=0 name path files log dir
    local -a inputs
    while read -r name path; do
        count=$((count + 1))
        log="$build/replay-$name.log"
        inputs=()
        for dir in "fuzz/corpus/$name" "fuzz/crashers/$name"; do
            if [ -d "$dir" ]; then inputs+=("$dir"); fi
        done
        files=0
        if [ ${#inputs[@]} -gt 0 ]; then files=$(find "${inputs[@]}" -type f | wc -l); fi
        if [ "$files" -eq 0 ]; then
            # Still run it once, on an empty input, so that it at least starts.
            echo "$name: WARNING: no seed corpus in fuzz/corpus/$name" >&2
            mkdir -p "$build/empty-input"
            : >"$build/empty-input/empty"
            inputs=("$build/empty-input")
            files=1
        fi
        # Each file runs once; xargs splits long lists and fails if any run fails.
        if find "${inputs[@]}" -type f -print0 | xargs -0 "$path" "${limits[@]}" >"$log" 2>&1; then
            echo "$name: $files inputs replayed, no failure"
        else
            echo "$name: FAILED (see $log)" >&2
            tail -n 40 "$log" >&2
            failed=1
        fi
    done < <(targets)
    if [ "$count" -eq 0 ]; then
        echo "no fuzz targets were built" >&2
        exit 1
    fi
    return "$failed"
}

run() {
    local name=$1 seconds=$2
    shift 2
    build_targets
    local path
    path=$(targets | awk -v n="$name" '$1 == n { print $2 }')
    if [ -z "$path" ]; then
        echo "unknown fuzz target: $name (scripts/fuzz.sh list shows them)" >&2
        exit 2
    fi
    local work="fuzz/corpus-work/$name"
    mkdir -p "$work" "$work-findings" "fuzz/corpus/$name"
    "$path" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work-findings/" "$@" "$work" "fuzz/corpus/$name"
}

case "${1:-}" in
replay) replay ;;
run)
    [ $# -ge 3 ] || { echo "usage: scripts/fuzz.sh run NAME SECONDS [options]" >&2; exit 2; }
    run "${@:2}"
    ;;
list) build_targets >/dev/null && targets | awk '{ print $1 }' ;;
*)
    echo "usage: scripts/fuzz.sh replay | run NAME SECONDS [options] | list" >&2
    exit 2
    ;;
esac
