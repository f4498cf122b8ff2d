#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs clang-tidy with the checks of .clang-tidy over the sources of src/ (or the files
# named), from the release build's compile commands: build that first
# (cmake --preset release && cmake --build --preset release).
#     scripts/tidy.sh [FILE ...]
# Prints the findings; exits 1 when there is one, 2 when a file cannot be read.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
command -v clang-tidy >/dev/null || { echo "clang-tidy is missing (scripts/debian-packages.txt)" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || { echo "$build/compile_commands.json is missing: build the release preset first" >&2; exit 2; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
if [ $# -gt 0 ]; then
    printf '%s\0' "$@"
else
    git ls-files -z -- 'src/*.cpp'
fi | xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet >"$out" 2>/dev/null || status=$?
if grep -qE ': error: ' "$out"; then
    grep -E ': error: ' "$out" >&2
    echo "clang-tidy could not read every file" >&2
    exit 2
fi
findings=$(grep -E ': warning: ' "$out" | sort -u || true)
if [ -n "$findings" ]; then
    echo "$findings"
    echo "$(echo "$findings" | wc -l) findings" >&2
    exit 1
fi
[ "${status:-0}" -eq 0 ] || { echo "clang-tidy failed" >&2; exit 2; }
echo "clang-tidy finds nothing in src/."
