#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# lumivel-pdf --folder on folders of growing size: 500, 2,000 and 8,000 small pictures
# (the sample photographs scaled down to a quarter and encoded at quality 80, 100 to
# 200 KB each, linked over and over) and 200 and 1,000 photographs of 12 megapixels
# (links to two sample ones). Prints the time per page, the peak memory and its goal:
# the decoded pictures in flight (one per worker) plus 64 MiB, whatever the page count.
# Goals: within each kind, the largest time per page at most 1.2 x the smallest; peak
# memory under the goal. Processor time per page (user and system) is printed beside the
# wall time: on a busy machine it is the steadier of the two.
#
#     bench/export-scale.sh [PROCESSORS]
#
# PROCESSORS (default 4) run under taskset from BENCH_FIRST_CPU (default 0); each export runs
# BENCH_RUNS times (default 2) and the fastest counts. LUMIVEL_PDF
# names the command (default: the release build's); SMALL_COUNTS and PHOTO_COUNTS replace
# the page counts ("500 2000 8000", "200 1000") for a quicker run.
set -euo pipefail
cd "$(dirname "$0")/.."

cores=${1:-4}
runs=${BENCH_RUNS:-2}
first=${BENCH_FIRST_CPU:-0}
lumivel_pdf=$(realpath "${LUMIVEL_PDF:-build/release/src/app/lumivel-pdf/lumivel-pdf}")
samples=$(realpath ../shared/samples/photos)
for tool in "$lumivel_pdf" djpeg cjpeg taskset /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/small"
for f in "$samples"/*.jpg; do
    djpeg -scale 1/4 "$f" | cjpeg -quality 80 >"$work/small/$(basename "$f")"
done
mapfile -t small < <(ls "$work"/small/*.jpg)
photos=("$samples/42_IndexError.jpg" "$samples/book-beside-flowers.jpg")
small_bytes=$(cat "${small[@]}" | wc -c)
echo "small pictures: ${#small[@]} distinct, $((small_bytes / ${#small[@]} / 1024)) KiB on average;" \
    "photographs: 4032 x 3024; $cores processors of $(nproc)"

# run KIND COUNT DECODED_BYTES FILES...: one export of COUNT links to the files in turn.
declare -A per_page cpu_per_page
run() {
    local kind=$1 count=$2 decoded=$3
    shift 3
    local files=("$@") folder="$work/Dossier"
    rm -rf "$folder"
    mkdir "$folder"
    for ((i = 0; i < count; i++)); do
        ln -s "${files[$((i % ${#files[@]}))]}" "$(printf '%s/IMG_%05d.jpg' "$folder" "$i")"
    done
    # The fastest of the runs (the others lost time to the rest of the machine), and the
    # highest peak of them.
    local e="" m=0 u s run
    for ((run = 0; run < runs; run++)); do
        rm -f "$folder/Dossier.pdf"
        /usr/bin/time -f "%e %M %U %S" -o "$work/time.txt" taskset -c "$first-$((first + cores - 1))" \
            "$lumivel_pdf" --folder "$folder" 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
        local re rm ru rs
        read -r re rm ru rs <"$work/time.txt"
        ((rm > m)) && m=$rm
        if [[ -z $e ]] || awk "BEGIN { exit !($re < $e) }"; then e=$re u=$ru s=$rs; fi
    done
    local pdf ms cpu
    pdf=$(stat -c %s "$folder/Dossier.pdf")
    ms=$(awk "BEGIN { printf \"%.2f\", 1000 * $e / $count }")
    cpu=$(awk "BEGIN { printf \"%.2f\", 1000 * ($u + $s) / $count }")
    per_page[$kind]="${per_page[$kind]:-} $ms"
    cpu_per_page[$kind]="${cpu_per_page[$kind]:-} $cpu"
    printf '%-12s %6s %9s %12s %12s %9s %9s %9s\n' "$kind" "$count" "$e" "$ms" "$cpu" \
        $((m / 1024)) $((pdf / 1048576)) $(((cores * decoded) / 1048576 + 64))
    rm -rf "$folder"
}

printf '%-12s %6s %9s %12s %12s %9s %9s %9s\n' kind pages "wall (s)" "ms / page" "cpu ms/page" \
    "peak MiB" "PDF MiB" "goal MiB"
for n in ${SMALL_COUNTS:-500 2000 8000}; do run small "$n" $((1302 * 1391 * 3)) "${small[@]}"; done
for n in ${PHOTO_COUNTS:-200 1000}; do run photograph "$n" $((4032 * 3024 * 3)) "${photos[@]}"; done
echo
spread() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f", hi / lo }'; }
for kind in small photograph; do
    read -r -a times <<<"${per_page[$kind]}"
    read -r -a cpu_times <<<"${cpu_per_page[$kind]}"
    printf '%s: largest / smallest time per page %s (processor time %s)\n' "$kind" \
        "$(spread "${times[@]}")" "$(spread "${cpu_times[@]}")"
done
echo "Goals: at most 1.2 within each kind; peak under the goal column."
