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
    main=$(wait_window "LUMIVEL 1.2")
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + ratio * (369 + 16))) $((Y + ratio * (216 + 16))) click 1 # the help button
    help=$(wait_window "Aide de Lumivel")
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
