#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The help window as a user sees it, opened from the main window's help button: with its
# index filtered by a typed word, then on the main window's page with its picture.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/desktop.sh"
out="$(shots_folder "${1:-}")"

shoot_help() {
    set -euo pipefail
    "$build/src/app/lumivel" &
    local pid=$! main="" help="" X Y WIDTH HEIGHT
    for _ in $(seq 100); do
        main=$(xdotool search --onlyvisible --name "LUMIVEL 1.2" 2>/dev/null | head -1 || true)
        [ -n "$main" ] && break
        sleep 0.1
    done
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + 369 + 16)) $((Y + 216 + 16)) click 1 # the help button
    for _ in $(seq 100); do
        help=$(xdotool search --onlyvisible --name "Aide de Lumivel" 2>/dev/null | head -1 || true)
        [ -n "$help" ] && break
        sleep 0.1
    done
    sleep 1
    xdotool type --delay 120 "lumin"
    sleep 0.5
    import -window root "$out/aide-index.png"
    xdotool key Return
    sleep 1
    import -window root "$out/aide-principal.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
export -f shoot_help
export build out
with_desktop bash -c shoot_help
echo "help: $out/aide-index.png $out/aide-principal.png"
