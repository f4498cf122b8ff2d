#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Formats the tree's C++ sources with the repository's .clang-format.
#     scripts/format.sh           rewrites the files in place
#     scripts/format.sh --check   changes nothing; lists the files that need formatting and
#                                 exits non-zero when there are any
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing (scripts/debian-packages.txt)" >&2; exit 2; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    unformatted=()
    for f in "${files[@]}"; do
        if ! clang-format --style=file "$f" | cmp -s - "$f"; then unformatted+=("$f"); fi
    done
    if [ ${#unformatted[@]} -gt 0 ]; then
        printf '%s\n' "${unformatted[@]}"
        echo "${#unformatted[@]} of ${#files[@]} files need scripts/format.sh" >&2
        exit 1
    fi
    echo "All ${#files[@]} files are formatted."
elif [ $# -eq 0 ]; then
    clang-format --style=file -i "${files[@]}"
else
    echo "usage: scripts/format.sh [--check]" >&2
    exit 2
fi
