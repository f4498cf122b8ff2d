#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# lumivel-pdf --folder on a folder of large photographs, beside GraphicsMagick
# (gm convert <files> -quality 80 out.pdf), img2pdf (which copies the JPEG data without
# re-encoding) and libjpeg-turbo alone (djpeg | cjpeg -quality 80 per file), in the same run.
# Prints each one's best time of RUNS runs (wall clock and processor), its peak memory
# (/usr/bin/time -v), and the ratios. Goals: lumivel-pdf within 1.15 x of libjpeg-turbo
# alone, and faster than GraphicsMagick.
#
#     bench/compare-folder.sh [FOLDER] [RUNS]
#
# FOLDER defaults to the shared sample photographs; LUMIVEL_PDF names the command
# (default: the release build's).
set -euo pipefail
cd "$(dirname "$0")/.."

source_folder=${1:-../shared/samples/photos}
runs=${2:-3}
lumivel_pdf=${LUMIVEL_PDF:-build/release/src/app/lumivel-pdf/lumivel-pdf}
for tool in "$lumivel_pdf" gm img2pdf djpeg cjpeg /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/Photos" "$work/turbo"
shopt -s nullglob nocaseglob
for f in "$source_folder"/*.jpg; do ln -s "$(realpath "$f")" "$work/Photos/"; done
shopt -u nocaseglob
mapfile -t files < <(find "$work/Photos" -maxdepth 1 -name '*.jpg' | LC_ALL=C sort -f)
[ ${#files[@]} -gt 0 ] || { echo "no JPEG photographs in $source_folder" >&2; exit 1; }
bytes=$(cat "${files[@]}" | wc -c)
echo "${#files[@]} photographs, $((bytes / 1024 / 1024)) MiB of JPEG data, best of $runs runs"

turbo_alone() {
    for f in "$@"; do djpeg "$f" | cjpeg -quality 80 >"$work/turbo/$(basename "$f")"; done
}
export -f turbo_alone
export work

source bench/best-of.sh

best_of lumivel-pdf "$lumivel_pdf" --folder "$work/Photos" --quality 80
best_of gm gm convert "${files[@]}" -quality 80 "$work/gm.pdf"
best_of img2pdf img2pdf "${files[@]}" -o "$work/img2pdf.pdf"
best_of libjpeg-turbo bash -c 'turbo_alone "$@"' _ "${files[@]}"

printf '\n%-14s %9s %11s %10s %16s %16s\n' tool "wall (s)" "processor" "peak MiB" "lumivel / wall" "lumivel / proc"
for name in lumivel-pdf libjpeg-turbo gm img2pdf; do
    printf '%-14s %9s %11s %10s %16s %16s\n' "$name" "${wall[$name]}" "${cpu[$name]}" "${peak[$name]}" \
        "$(awk "BEGIN { printf \"%.2f\", ${wall[lumivel-pdf]} / ${wall[$name]} }")" \
        "$(awk "BEGIN { printf \"%.2f\", ${cpu[lumivel-pdf]} / ${cpu[$name]} }")"
done
echo
echo "libjpeg-turbo alone runs djpeg and cjpeg side by side in a pipe, on two processors;"
echo "its peak is the larger of the two processes."
echo "Goals: lumivel-pdf / libjpeg-turbo at most 1.15; lumivel-pdf / gm below 1."
