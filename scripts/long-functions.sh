#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Lists the functions of src/ longer than a number of lines (default 120), longest last, as
# clang-tidy's readability-function-size counts them: the body's lines, blank lines and
# comments included. Reads the release build's compile commands, so build that first
# (cmake --preset release && cmake --build --preset release).
#     scripts/long-functions.sh [LINES]
# Exits 1 when a function is longer, 2 when a file cannot be read.
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-120}
build=build/release
command -v clang-tidy >/dev/null || { echo "clang-tidy is missing (scripts/debian-packages.txt)" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || { echo "$build/compile_commands.json is missing: build the release preset first" >&2; exit 2; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
config="{CheckOptions: [{key: readability-function-size.LineThreshold, value: $lines}]}"
if ! git ls-files -z -- 'src/*.cpp' |
    xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet -checks='-*,readability-function-size' \
        -header-filter="^$PWD/src/" -config="$config" >"$out" 2>/dev/null; then
    grep -E ': error: ' "$out" >&2 || true
    echo "clang-tidy could not read every file" >&2
    exit 2
fi
# "path:line:column: warning: function 'name' exceeds ..." and, two lines on, its note
# "N lines including whitespace and comments": one "N path:line name" line each.
found=$(awk -v root="$PWD/" '
    / warning: function .* \[readability-function-size\]/ {
        split($1, at, ":"); where = at[1] ":" at[2]; sub(root, "", where)
        name = $0; sub(/^.* function \047/, "", name); sub(/\047.*$/, "", name)
    }
    / note: [0-9]+ lines including whitespace/ && where != "" {
        count = $0; sub(/^.* note: /, "", count); sub(/ .*$/, "", count)
        print count, where, name; where = ""
    }' "$out" | sort -n | uniq)
if [ -n "$found" ]; then
    echo "$found"
    echo "$(echo "$found" | wc -l) functions are longer than $lines lines" >&2
    exit 1
fi
echo "No function of src/ is longer than $lines lines."
