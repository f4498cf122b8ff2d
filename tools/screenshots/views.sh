#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The zoom window with a photo (opened from the main window's zoom button after a slider
# moved) and the about window, as a user sees them. Pictures go into the folder given as
# first argument.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/desktop.sh"
out="$(shots_folder "${1:-}")"
photo="$root/../shared/samples/photos/book-beside-flowers.jpg"

# A size "WxH" in device pixels.
scaled() { echo "$((${1%x*} * ratio))x$((${1#*x} * ratio))"; }

# The visible window of the program with the given size ("754x554"), or nothing.
window_of_size() {
    local id
    for id in $(xdotool search --onlyvisible --name "LUMIVEL 1.2" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        [ "${WIDTH}x${HEIGHT}" = "$(scaled "$1")" ] && { echo "$id"; return; }
    done
}

shoot_id() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

# Starts the program on the photo, clicks the button at (x, y) of the main window, waits
# for the window of the given size and shoots it.
shoot_opened_window() {
    local x=$1 y=$2 size=$3 file=$4 pid id=""
    "$build/src/app/lumivel" "$photo" &
    pid=$!
    for _ in $(seq 100); do
        id=$(window_of_size 770x568)
        [ -n "$id" ] && break
        sleep 0.1
    done
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + ratio * (x))) $((Y + ratio * (y))) click 1
    id=""
    for _ in $(seq 50); do
        id=$(window_of_size "$size")
        [ -n "$id" ] && break
        sleep 0.1
    done
    # The about window's fader shows its first line fully after the fade-in.
    sleep 1
    xdotool mousemove 0 0
    sleep 0.3
    shoot_id "$id" "$file"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

export -f shoot_opened_window window_of_size shoot_id scaled
export build photo
# Zoom: the button at (4, 292); about: the button at (369, 254); both 32 x 32.
with_desktop bash -c "shoot_opened_window 20 308 754x554 '$out/views-zoom.png'"
with_desktop bash -c "shoot_opened_window 385 270 401x236 '$out/views-about.png'"
echo "views: $out/views-zoom.png $out/views-about.png"
