#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# lumivel-pdf --folder on COUNT photographs of 12 megapixels (links to the sample ones) at
# quality 80, against the parallel floor measured in the same run: libjpeg-turbo's
# djpeg | cjpeg -quality 80 on the same files, split over the same processors as separate
# processes. Each processor count runs under taskset on processors FIRST .. FIRST+k-1.
# Prints the best wall time of RUNS runs of each, the ratio, lumivel-pdf's peak memory
# and the memory goal: the PDF's size plus two decoded pictures per processor.
# Goal: lumivel-pdf / floor at most 1.25 on 2, 4 and 8 processors.
#
#     bench/export-parallel.sh [COUNT] [RUNS] [PROCESSOR COUNTS...]
#
# LUMIVEL_PDF names the command (default: the release build's); BENCH_FIRST_CPU the first
# processor (default 0).
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-200}
runs=${2:-2}
shift $(($# < 2 ? $# : 2))
cores=("$@")
[ ${#cores[@]} -gt 0 ] || cores=(2 4 8)
first=${BENCH_FIRST_CPU:-0}
lumivel_pdf=$(realpath "${LUMIVEL_PDF:-build/release/src/app/lumivel-pdf/lumivel-pdf}")
samples=../shared/samples/photos
sources=("$samples/42_IndexError.jpg" "$samples/book-beside-flowers.jpg") # 4032 x 3024, 3024 x 4032
for tool in "$lumivel_pdf" djpeg cjpeg taskset /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/Photos" "$work/floor"
for ((i = 1; i <= count; i++)); do
    ln -s "$(realpath "${sources[$((i % ${#sources[@]}))]}")" "$(printf '%s/Photos/IMG_%04d.jpg' "$work" "$i")"
done
decoded=$((4032 * 3024 * 3))

floor_one() { djpeg "$1" | cjpeg -quality 80 >"$work/floor/$(basename "$1")"; }
export -f floor_one
export work

source bench/best-of.sh

echo "$count photographs of 12 megapixels, quality 80, best of $runs runs; machine: $(nproc) processors"
printf '%-6s %12s %10s %7s %14s %9s %10s %10s %9s\n' cores "lumivel (s)" "floor (s)" ratio \
    "processor (s)" ratio "peak MiB" "PDF MiB" "goal MiB"
for k in "${cores[@]}"; do
    cpus="$first-$((first + k - 1))"
    best_of lumivel taskset -c "$cpus" "$lumivel_pdf" --folder "$work/Photos"
    best_of floor taskset -c "$cpus" bash -c \
        'find "$work/Photos" -name "*.jpg" -print0 | xargs -0 -n 1 -P "$0" bash -c '"'"'floor_one "$0"'"'"'' "$k"
    pdf=$(stat -c %s "$work/Photos/Photos.pdf")
    printf '%-6s %12s %10s %7s %14s %9s %10s %10s %9s\n' "$k" "${wall[lumivel]}" "${wall[floor]}" \
        "$(awk "BEGIN { printf \"%.2f\", ${wall[lumivel]} / ${wall[floor]} }")" \
        "${cpu[lumivel]} / ${cpu[floor]}" "$(awk "BEGIN { printf \"%.2f\", ${cpu[lumivel]} / ${cpu[floor]} }")" \
        "${peak[lumivel]}" $((pdf / 1048576)) $(((pdf + 2 * k * decoded) / 1048576))
done
echo
echo "Goal: wall-time ratio at most 1.25; peak at most the goal column (PDF + two decoded pictures"
echo "per core). The processor-time ratio shows the work itself, apart from what else the machine runs."
