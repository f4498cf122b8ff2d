#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the reference pictures of the reader tests (tests/data/reference): runs the reader
# tests with LUMIVEL_MAKE_REFERENCES, so that each one asks the independent decoder
# (ImageMagick, GraphicsMagick, emf2svg-conv with rsvg-convert, ImageMagick's libwmf
# delegate) for its reading instead of the kept picture, and lists the readings that differ
# from the kept ones. The tests themselves never run those programs.
#     tools/make-reference-pictures.sh            compare only: the kept pictures stay
#     tools/make-reference-pictures.sh --update   keep the new readings and their versions
# A reading that differs comes from a new version of a decoder (or a changed fixture): look
# at it before keeping it, as the tests' tolerances were set against the kept one.
# BUILD_DIR selects the release build (default build/release); the shared samples must lie
# beside the clone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/release}"
kept="$root/tests/data/reference"
update=0
[ "${1:-}" = --update ] && update=1
programs=(graphics_raster_tests graphics_codec_tests graphics_gif_tests graphics_tiff_tests
    graphics_layered_tests graphics_metafile_tests)

# The versions of the programs that make the readings.
versions() {
    echo "ImageMagick: $(convert -version | sed -n '1s/^Version: //p')"
    echo "GraphicsMagick: $(gm version | sed -n '1p')"
    echo "rsvg-convert: $(rsvg-convert --version)"
    # emf2svg-conv, and the libwmf behind ImageMagick's WMF delegate.
    dpkg-query -W -f '${Package}: ${Version}\n' emf2svg libmagickcore-6.q16-6-extra 'libwmf*'
}

[ -d "$root/../shared/samples" ] || { echo "the shared samples are missing" >&2; exit 1; }
cmake --build "$build" --target "${programs[@]}" >/dev/null
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
for program in "${programs[@]}"; do
    # The tests compare with the fresh readings; their verdicts do not matter here.
    LUMIVEL_MAKE_REFERENCES="$made" QT_QPA_PLATFORM=offscreen LC_ALL=fr_FR.UTF-8 \
        LUMIVEL_TESTDATA_DIR="$root/tests/data" \
        "$build/tests/graphics/$program" --gtest_brief=1 >/dev/null 2>&1 || true
done

if [ -s "$made/differences.txt" ]; then
    echo "Readings that differ from the kept reference pictures:"
    sort "$made/differences.txt" | sed 's/^/    /'
else
    echo "Every reading agrees with its kept reference picture."
fi
if [ "$update" = 1 ]; then
    rm -f "$made/differences.txt"
    mkdir -p "$kept"
    cp -r "$made"/. "$kept"/
    versions >"$kept/VERSIONS.txt"
    echo "Kept in $kept (made with the versions in VERSIONS.txt)."
else
    echo "Made with:"
    versions | sed 's/^/    /'
    echo "Kept pictures made with:"
    sed 's/^/    /' "$kept/VERSIONS.txt" 2>/dev/null || echo "    (none kept yet)"
fi
