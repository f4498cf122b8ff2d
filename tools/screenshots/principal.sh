#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The main window as a user sees it: with a photo opened and two sliders dragged, and with
# an enhanced metafile opened. Pictures go into the folder given as first argument.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/desktop.sh"
out="$(shots_folder "${1:-}")"
photo="$samples/photos/book-beside-flowers.jpg"
metafile="$(ls "$samples"/emf/valid/*.emf | head -1)"

# The main window's id: the visible window with the program's title.
main_window() { xdotool search --onlyvisible --name "LUMIVEL 1.2" 2>/dev/null | head -1 || true; }

# Saves the main window as it is on the screen.
shoot_main() {
    local id
    id=$(main_window)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}

# Starts the program on a picture, waits for its window, runs the given steps, shoots.
shoot_main_window() {
    local picture=$1 file=$2
    shift 2
    "$build/src/app/lumivel" "$picture" &
    local pid=$!
    local id=""
    for _ in $(seq 100); do
        id=$(main_window)
        [ -n "$id" ] && break
        sleep 0.1
    done
    sleep 1
    "$@"
    sleep 0.5
    shoot_main "$file"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Drags a slider's thumb from the middle of its channel by dx pixels, as a user does.
drag_slider() {
    local id x y dx=$3
    id=$(main_window)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    x=$((X + ratio * ($1)))
    y=$((Y + ratio * ($2)))
    xdotool mousemove "$x" "$y" mousedown 1
    for step in 1 2 3 4 5; do
        xdotool mousemove "$((x + ratio * dx * step / 5))" "$y"
        sleep 0.05
    done
    xdotool mouseup 1
}

moved_sliders() {
    # Thumbs at value 0 lie in the middle of the 241-pixel sliders; the panel starts at
    # (-4, 352), the sliders 22 pixels below its top.
    drag_slider $((-4 + 16 + 120)) $((352 + 22 + 10)) 40  # brightness up
    drag_slider $((-4 + 520 + 120)) $((352 + 22 + 10)) -60 # saturation down
}

nothing() { :; }

# Clicks " Ouvrir ", types the photo's path into the dialog's name field (the preview
# follows), shoots the screen with the dialog over the window, then cancels.
open_dialog() {
    local id
    id=$(main_window)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + ratio * (369 + 16))) $((Y + ratio * (26 + 16))) click 1
    sleep 1.5
    # It opens on the picture given to the program, chosen and previewed.
    import -window root "$out/principal-open-dialog-start.png"
    xdotool type --delay 5 "$photo"
    sleep 1
    import -window root "$out/principal-open-dialog.png"
    xdotool key Escape
}

export -f shoot_main_window drag_slider moved_sliders nothing open_dialog main_window shoot_main
export build photo out
with_desktop bash -c "shoot_main_window '$photo' '$out/principal-photo.png' moved_sliders"
with_desktop bash -c "shoot_main_window '$metafile' '$out/principal-emf.png' nothing"
with_desktop bash -c "shoot_main_window '$photo' '$out/principal-after-dialog.png' open_dialog"
rm -f "$out/principal-after-dialog.png"
echo "principal: $out/principal-photo.png $out/principal-emf.png $out/principal-open-dialog-start.png" \
    "$out/principal-open-dialog.png"
