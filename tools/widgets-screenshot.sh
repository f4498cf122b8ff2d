#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Takes a screenshot, under a virtual X server, of a window holding the picture viewer with
# a photo, the main window's brightness slider, the batch window's quality slider and a
# disabled slider, with the help viewer showing the help file's index beside it.
#
#   tools/widgets-screenshot.sh [OUTPUT.png] [PHOTO]
#
# BUILD_DIR selects the build folder (default build/release); it is configured if needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/release}"
output="${1:-$root/widgets-screenshot.png}"
photo="${2:-$root/../shared/samples/photos/book-beside-flowers.jpg}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C "$build" widgets_showcase >/dev/null
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x800x24" \
    "$build/tests/controls/widgets_showcase" "$output" "$photo" "$build/src/app/Lumivel.chm"
echo "$output"
