#!/usr/bin/env bash
# Takes a screenshot of every window of the program, as a user sees it: under Xvfb with a
# window manager (openbox). Each tools/screenshots/<window>.sh takes its own pictures into
# the folder given as its first argument (default build/screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
mkdir -p "$out"
for script in tools/screenshots/*.sh; do
    echo "== $script"
    bash "$script" "$out"
done
echo "Screenshots in $out"
