#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# lumivel-pdf --folder on 20, 40 and 80 photographs (links to the sample ones in turn, most
# of them progressive) at quality 80, on 1, 4 and 8 processors (taskset from BENCH_FIRST_CPU,
# default 0). Prints the best wall time and the highest peak memory of RUNS runs for each.
# With REFERENCE_PDF naming another build of the command (an earlier one), runs it
# interleaved with ours and prints its figures and the time ratio beside.
# Goals: peak at most 300 MiB on 8 processors; at most 32 MiB more for 80 photographs than
# for 20 on every processor count; time within 1.1 x of the reference.
#
#     bench/export-memory.sh [RUNS] [PROCESSOR COUNTS...]
#
# LUMIVEL_PDF names the command (default: the release build's); COUNTS replaces "20 40 80".
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-3}
shift $(($# < 1 ? $# : 1))
cores=("$@")
[ ${#cores[@]} -gt 0 ] || cores=(1 4 8)
first=${BENCH_FIRST_CPU:-0}
lumivel_pdf=$(realpath "${LUMIVEL_PDF:-build/release/src/app/lumivel-pdf/lumivel-pdf}")
reference=${REFERENCE_PDF:+$(realpath "$REFERENCE_PDF")}
samples=$(realpath ../shared/samples/photos)
for tool in "$lumivel_pdf" taskset /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t sources < <(ls "$samples"/*.jpg)

# measure COMMAND CPUS FOLDER: sets t (wall, s) and m (peak, MiB) of one run.
measure() {
    rm -f "$3/$(basename "$3").pdf"
    /usr/bin/time -f "%e %M" -o "$work/time.txt" taskset -c "$2" "$1" --folder "$3" \
        2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
    read -r t m <"$work/time.txt"
    m=$((m / 1024))
}

echo "sample photographs: ${#sources[@]}; machine: $(nproc) processors; best time and highest peak of $runs runs"
printf '%-6s %7s %9s %9s' cores photos "wall (s)" "peak MiB"
[ -z "$reference" ] || printf ' %14s %14s %7s' "ref wall (s)" "ref peak MiB" ratio
echo
for k in "${cores[@]}"; do
    cpus="$first-$((first + k - 1))"
    for n in ${COUNTS:-20 40 80}; do
        folder="$work/Photos$n"
        mkdir -p "$folder"
        for ((i = 0; i < n; i++)); do
            ln -sf "${sources[$((i % ${#sources[@]}))]}" "$(printf '%s/IMG_%03d.jpg' "$folder" "$i")"
        done
        best= peak=0 rbest= rpeak=0
        for ((r = 0; r < runs; r++)); do
            measure "$lumivel_pdf" "$cpus" "$folder"
            ((m > peak)) && peak=$m
            if [[ -z $best ]] || awk "BEGIN { exit !($t < $best) }"; then best=$t; fi
            if [ -n "$reference" ]; then
                measure "$reference" "$cpus" "$folder"
                ((m > rpeak)) && rpeak=$m
                if [[ -z $rbest ]] || awk "BEGIN { exit !($t < $rbest) }"; then rbest=$t; fi
            fi
        done
        printf '%-6s %7s %9s %9s' "$k" "$n" "$best" "$peak"
        [ -z "$reference" ] ||
            printf ' %14s %14s %7s' "$rbest" "$rpeak" "$(awk "BEGIN { printf \"%.2f\", $best / $rbest }")"
        echo
        rm -rf "$folder"
    done
done
echo
echo "Goals: peak at most 300 MiB on 8 processors, at most +32 MiB from 20 to 80 photographs;"
echo "time within 1.1 x of the reference."
