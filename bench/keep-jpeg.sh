#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# lumivel-pdf --keep-jpeg --folder on 20 photographs (links to the sample ones in turn)
# against img2pdf on the same files and against cat of the same bytes into one file, run
# interleaved (one of each in turn, RUNS times) under taskset on PROCESSORS processors from
# BENCH_FIRST_CPU (default 0). Prints the best wall time of each and the ratios.
# Goals: lumivel-pdf at most 0.5 x img2pdf and at most 1.5 x cat.
#
#     bench/keep-jpeg.sh [PROCESSORS] [RUNS] [COUNT]
#
# LUMIVEL_PDF names the command (default: the release build's).
set -euo pipefail
cd "$(dirname "$0")/.."

cores=${1:-8}
runs=${2:-9}
count=${3:-20}
first=${BENCH_FIRST_CPU:-0}
lumivel_pdf=$(realpath "${LUMIVEL_PDF:-build/release/src/app/lumivel-pdf/lumivel-pdf}")
samples=$(realpath ../shared/samples/photos)
for tool in "$lumivel_pdf" img2pdf taskset; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/Photos"
mapfile -t sources < <(ls "$samples"/*.jpg)
for ((i = 0; i < count; i++)); do
    ln -s "${sources[$((i % ${#sources[@]}))]}" "$(printf '%s/Photos/IMG_%03d.jpg' "$work" "$i")"
done
mapfile -t files < <(ls "$work"/Photos/IMG_*.jpg)
bytes=$(cat "${files[@]}" | wc -c)
cpus="$first-$((first + cores - 1))"

# seconds COMMAND...: the wall time of one run, in seconds.
seconds() {
    local start end
    start=$(date +%s%N)
    taskset -c "$cpus" "$@" >/dev/null 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
    end=$(date +%s%N)
    awk "BEGIN { printf \"%.4f\", ($end - $start) / 1e9 }"
}
declare -A best
keep() { "$lumivel_pdf" --keep-jpeg --folder "$work/Photos"; }
reference() { img2pdf -o "$work/img2pdf.pdf" "${files[@]}"; }
copy() { cat "${files[@]}" >"$work/cat.out"; }
export -f keep reference copy
export lumivel_pdf work
for ((run = 0; run < runs; run++)); do
    for name in keep reference copy; do
        t=$(seconds bash -c "$(declare -f "$name"); files=($(printf '%q ' "${files[@]}")); $name")
        if [[ -z ${best[$name]:-} ]] || awk "BEGIN { exit !($t < ${best[$name]}) }"; then
            best[$name]=$t
        fi
    done
done

echo "$count photographs, $((bytes / 1048576)) MiB of JPEG; $cores processors of $(nproc); best of $runs interleaved runs"
printf '%-28s %9s\n' "" "wall (s)"
printf '%-28s %9s\n' "lumivel-pdf --keep-jpeg" "${best[keep]}" "img2pdf" "${best[reference]}" \
    "cat" "${best[copy]}"
echo "lumivel-pdf / img2pdf: $(awk "BEGIN { printf \"%.3f\", ${best[keep]} / ${best[reference]} }") (goal: at most 0.5)"
echo "lumivel-pdf / cat:     $(awk "BEGIN { printf \"%.3f\", ${best[keep]} / ${best[copy]} }") (goal: at most 1.5)"
pages=$(pdfinfo "$work/Photos/Photos.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
echo "pages: ${pages:-?}; PDF $(($(stat -c %s "$work/Photos/Photos.pdf") / 1048576)) MiB"
