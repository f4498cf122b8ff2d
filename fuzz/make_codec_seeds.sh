#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Writes the seed corpora of the JPEG, PNG, GIF and TIFF fuzz targets: small pictures made
# here with ImageMagick and libjpeg-turbo's tools, one per variant the readers handle.
# Run from anywhere; rewrites fuzz/corpus/{jpeg,png,gif,tiff}_fuzzer/. The TIFF seeds of every
# sample layout and the GIF seeds of unusual LZW data come from the tests that write them
# (the release build's test programs must be built).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
im() { convert -define png:exclude-chunks=date,time "$@"; }

# A small picture with colour, a gradient and sharp edges.
im -size 24x16 gradient:red-blue \( -size 24x16 xc:none -fill yellow -draw "circle 12,8 12,3" \) \
    -composite -depth 8 -strip "$tmp/src.png"
im -size 23x13 gradient:white-black -colorspace Gray -depth 8 -strip "$tmp/grey.png"
convert "$tmp/src.png" "$tmp/src.ppm"

out=corpus/jpeg_fuzzer
rm -rf "$out" && mkdir -p "$out"
cjpeg -quality 80 "$tmp/src.ppm" >"$out/baseline.jpg"
cjpeg -quality 50 -progressive "$tmp/src.ppm" >"$out/progressive.jpg"
cjpeg -quality 90 -sample 1x1 -restart 1 "$tmp/src.ppm" >"$out/444-restart.jpg"
cjpeg -sample 2x1 -optimize "$tmp/src.ppm" >"$out/422-optimized.jpg"
cjpeg -arithmetic "$tmp/src.ppm" >"$out/arithmetic.jpg"
cjpeg -grayscale "$tmp/src.ppm" >"$out/grey.jpg"
cjpeg -rgb "$tmp/src.ppm" >"$out/rgb.jpg"
im "$tmp/src.png" -colorspace CMYK -quality 75 "$out/cmyk.jpg"
# EXIF orientation 6 in a big-endian APP1 block after SOI.
python3 - "$out/baseline.jpg" "$out/exif-orientation6.jpg" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
tiff = b'MM' + struct.pack('>HI', 42, 8) + struct.pack('>H', 1) + struct.pack('>HHIHH', 0x0112, 3, 1, 6, 0) + struct.pack('>I', 0)
app1 = b'Exif\0\0' + tiff
open(sys.argv[2], 'wb').write(data[:2] + b'\xff\xe1' + struct.pack('>H', len(app1) + 2) + app1 + data[2:])
PY

out=corpus/png_fuzzer
rm -rf "$out" && mkdir -p "$out"
im "$tmp/src.png" "png24:$out/rgb8.png"
im "$tmp/src.png" -depth 16 "png48:$out/rgb16.png"
im "$tmp/src.png" -alpha set -channel A -fx 'i/w' "png32:$out/rgba8.png"
im "$tmp/src.png" -alpha set -channel A -fx 'j/h' -depth 16 "png64:$out/rgba16.png"
im "$tmp/src.png" -colors 12 "png8:$out/palette8.png"
im "$tmp/src.png" -transparent red -colors 8 "png8:$out/palette-trns.png"
im "$tmp/src.png" -interlace PNG "png24:$out/interlaced.png"
im "$tmp/grey.png" -depth 8 "png:$out/grey8.png"
im "$tmp/grey.png" -depth 16 -define png:color-type=0 "png:$out/grey16.png"
im "$tmp/grey.png" -depth 4 "png:$out/grey4.png"
im "$tmp/grey.png" -monochrome "png:$out/grey1.png"
im "$tmp/grey.png" -alpha copy -define png:color-type=4 "png:$out/grey-alpha.png"

out=corpus/gif_fuzzer
rm -rf "$out" && mkdir -p "$out"
im "$tmp/src.png" -colors 16 "$out/static.gif"
im "$tmp/src.png" -colors 16 -interlace GIF "$out/interlaced.gif"
im "$tmp/src.png" -transparent red -colors 8 "$out/transparent.gif"
im -delay 10 "$tmp/src.png" \( "$tmp/grey.png" -repage +3+2 \) -loop 0 "$out/animated.gif"
im "$tmp/grey.png" -repage 30x20+4+3 "$out/offset-frame.gif"

out=corpus/tiff_fuzzer
rm -rf "$out" && mkdir -p "$out"
im "$tmp/src.png" -type TrueColor -compress none "$out/rgb-none.tif"
im "$tmp/src.png" -type TrueColor -compress lzw -define tiff:predictor=2 "$out/rgb-lzw.tif"
im "$tmp/src.png" -type TrueColor -compress zip -define tiff:tile-geometry=16x16 "$out/rgb-tiled-zip.tif"
im "$tmp/src.png" -type TrueColor -compress none -define tiff:tile-geometry=16x16 "$out/rgb-tiled-none.tif"
im "$tmp/src.png" -compress jpeg "$out/rgb-jpeg.tif"
im "$tmp/src.png" -type TrueColor -compress none -interlace plane "$out/rgb-planar.tif"
im "$tmp/src.png" -type TrueColor -depth 16 -compress none "$out/rgb16.tif"
im "$tmp/src.png" -alpha set -channel A -fx 'i/w' -type TrueColorAlpha -compress rle "$out/rgba-packbits.tif"
im "$tmp/src.png" -colors 12 -type palette -compress none "$out/palette8.tif"
im "$tmp/src.png" -colors 4 -type palette -depth 2 -compress none "$out/palette2.tif"
im "$tmp/src.png" -colorspace CMYK -compress none "$out/cmyk.tif"
im "$tmp/grey.png" -compress none "$out/grey8.tif"
im "$tmp/grey.png" -depth 4 -compress none "$out/grey4.tif"
im "$tmp/grey.png" -monochrome -compress group4 "$out/bilevel-g4.tif"
im "$tmp/grey.png" -monochrome -compress fax "$out/bilevel-g3.tif"
im "$tmp/src.png" -type TrueColor -orient RightTop -compress none "$out/orientation6.tif"
im "$tmp/src.png" -type TrueColor "$tmp/grey.png" -compress none "$out/two-pages.tif"
# Pictures the layout and fixture tests write (the release build's test programs).
tests=../build/release/tests/graphics
if [ -x "$tests/graphics_tiff_tests" ] && [ -x "$tests/graphics_gif_tests" ]; then
    LUMIVEL_TIFF_SEEDS="$PWD/corpus/tiff_fuzzer" QT_QPA_PLATFORM=offscreen "$tests/graphics_tiff_tests" >/dev/null
    LUMIVEL_GIF_SEEDS="$PWD/corpus/gif_fuzzer" QT_QPA_PLATFORM=offscreen "$tests/graphics_gif_tests" >/dev/null
else
    echo "warning: the TIFF and GIF test programs are not built; their seeds are left out" >&2
fi
