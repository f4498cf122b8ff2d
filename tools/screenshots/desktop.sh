# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the screenshot scripts: a virtual desktop (Xvfb with openbox) for one command.
#
#   with_desktop COMMAND...   runs COMMAND with DISPLAY set to a fresh Xvfb on which openbox
#                             manages the windows; both are stopped afterwards
#   shoot_screen FILE.png     saves the whole screen (call from COMMAND's side, e.g. in a
#                             background job while the program runs)
#   shoot_window NAME FILE    saves the first window whose title matches NAME
#   wait_window NAME          waits for a visible window of that title (up to 10 s, then a
#                             second to settle) and prints its id; usable from COMMAND
#
#   shots_folder [FOLDER]     makes and prints the folder the pictures go into
#
# BUILD_DIR selects the build folder (default build/release); $samples is the shared samples.
# LUMIVEL_SCREEN_RATIO=2 runs the program at a device pixel ratio of 2 (QT_SCALE_FACTOR) on a
# screen twice as large each way, so that every window keeps its layout; the scripts scale
# the window positions they click and crop by $ratio (use another folder for those pictures).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build/release}"
samples="$(cd "$root/.." && pwd)/shared/samples"
ratio="${LUMIVEL_SCREEN_RATIO:-1}"
export ratio

# The folder the pictures go into (the script's argument, default build/screenshots), made
# if needed; prints its full path.
shots_folder() {
    local folder=${1:-$root/build/screenshots}
    mkdir -p "$folder"
    (cd "$folder" && pwd)
}

with_desktop() {
    local display xvfb wm status
    for display in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
    done
    Xvfb ":$display" -screen 0 $((1280 * ratio))x$((1024 * ratio))x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    DISPLAY=":$display" openbox >/dev/null 2>&1 &
    wm=$!
    sleep 0.5
    status=0
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$ratio" "$@" || status=$?
    kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$wm" "$xvfb" 2>/dev/null || true
    return $status
}

# wait_window NAME: the id of the first visible window of that name, once it has shown (up
# to 10 s) and had a second to settle; empty when none came.
wait_window() {
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    sleep 1
    echo "$id"
}
export -f wait_window

shoot_screen() { import -window root "$1"; }

shoot_window() {
    local id
    id=$(xdotool search --name "$1" | head -1)
    import -window "$id" "$2"
}
