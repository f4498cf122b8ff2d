#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# lumivel-pdf under address-space limits (prlimit --as) on one large picture of each kind,
# and on tiny files whose headers declare pictures far beyond the decoding budget. Prints,
# for each run, the limit, the exit status, the wall-clock time and the peak resident size
# (/usr/bin/time), and the command's line when it refused. Goals: every run ends (status 0,
# or 1 with "Mémoire insuffisante"), none aborts or hangs; tiny headers are refused in well
# under a second with a peak resident size under 100 MB.
#
#     bench/memory-limits.sh [SIDE] [LIMITS_MB...]
#
# SIDE (default 12000) is the side of the large pictures; the limits default to 256 MB to
# 4 GB in steps. LUMIVEL_PDF names the command (default: the release build's).
set -euo pipefail
cd "$(dirname "$0")/.."
side=${1:-12000}
shift || true
limits=("$@")
[ ${#limits[@]} -gt 0 ] || limits=(256 512 1024 1536 2048 3072 4096)
lumivel_pdf=${LUMIVEL_PDF:-build/release/src/app/lumivel-pdf/lumivel-pdf}
for tool in "$lumivel_pdf" convert prlimit /usr/bin/time python3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size="${side}x${side}"
convert -size "$size" gradient:red-blue -monochrome "$work/mono.png"
convert -size "$size" gradient:red-blue -colors 200 "$work/palette.gif"
convert -size "$size" gradient:red-blue "$work/colour.bmp"
convert -size "$size" gradient:red-blue -compress lzw "$work/colour.tif"
convert -size "$size" gradient:red-blue -quality 85 "$work/photo.jpg"

# run LIMIT_MB FILE: one line of figures.
run() {
    local limit=$1 file=$2 status=0 figures
    local -a limited=()
    [ "$limit" -gt 0 ] && limited=(prlimit --as=$((limit * 1024 * 1024)))
    /usr/bin/time -o "$work/time" -f "%e s %M KB" timeout 300 "${limited[@]}" \
        "$lumivel_pdf" "$file" "$work/out.pdf" 2>"$work/err" || status=$?
    figures=$(tail -n 1 "$work/time")
    rm -f "$work/out.pdf"
    printf '%-14s %6s MB  status %-3s %s  %s\n' "$(basename "$file")" "$limit" "$status" \
        "$figures" "$(head -c 160 "$work/err")"
}

echo "== Large pictures (${size})"
for file in "$work"/mono.png "$work"/palette.gif "$work"/colour.bmp "$work"/colour.tif "$work"/photo.jpg; do
    for limit in "${limits[@]}"; do run "$limit" "$file"; done
done

echo "== Tiny files declaring 32000 x 32000 pixels (no limit)"
python3 - "$work" <<'PY'
import struct, sys, zlib
work = sys.argv[1]
def png_chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
ihdr = struct.pack('>IIBBBBB', 32000, 32000, 8, 2, 0, 0, 0)
open(f'{work}/tiny.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', ihdr) + png_chunk(b'IDAT', b'\x78\x9c') + png_chunk(b'IEND', b''))
gif = b'GIF89a' + struct.pack('<HH', 32000, 32000) + b'\x80\x00\x00' + bytes(6) + b',' + struct.pack('<HHHH', 0, 0, 32000, 32000) + b'\x00\x02\x02\x4c\x01\x00\x3b'
open(f'{work}/tiny.gif', 'wb').write(gif)
bmp = b'BM' + bytes(8) + struct.pack('<II', 1078, 40) + struct.pack('<iiHHI', 32000, 32000, 1, 8, 1) + bytes(20) + bytes(1024) + b'\x00\x01'
open(f'{work}/tiny.bmp', 'wb').write(bmp)
PY
for file in "$work"/tiny.png "$work"/tiny.gif "$work"/tiny.bmp; do run 0 "$file"; done
