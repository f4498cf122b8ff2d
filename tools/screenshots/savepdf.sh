#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The save as PDF path as a user sees it: a photo opened and converted into the right pane,
# the save dialog over the main window, and Qt's question before a file is replaced.
# Pictures go into the folder given as first argument.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/desktop.sh"
out="$(shots_folder "${1:-}")"

# The photo is opened from a folder of the script's own, where the PDF then goes.
folder=$(mktemp -d /tmp/lumivel-save-shots.XXXXXX)
trap 'rm -rf "$folder"' EXIT
cp "$samples/photos/alfred-schrock-shoE2y51uX0-unsplash.jpg" "$folder/plage.jpg"
photo="$folder/plage.jpg"

# The main window is centred on the 1280 x 1024 screen as Qt centres a rectangle on another:
# the middle pixels meet.
main_x=$(((1279 / 2 - (770 - 1) / 2) * ratio))
main_y=$(((1023 / 2 - (568 - 1) / 2) * ratio))

click_at() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.7}"; }

run() {
    "$build/src/app/lumivel" "$photo" &
    local pid=$!
    wait_window "LUMIVEL 1.2" >/dev/null
    sleep 0.5
    # " Convertir ".
    click_at $((main_x + ratio * (369 + 16))) $((main_y + ratio * (64 + 16))) 1.5
    import -window root -crop "$((770 * ratio))x$((568 * ratio))+$main_x+$main_y" +repage "$out/savepdf-converted.png"
    # " Enregistrer ": the dialog proposes plage.pdf beside the photo.
    click_at $((main_x + ratio * (369 + 16))) $((main_y + ratio * (102 + 16))) 1.5
    import -window root "$out/savepdf-dialog.png"
    xdotool key Return
    sleep 2
    # Again: the file is there now, so Qt asks before replacing it.
    click_at $((main_x + ratio * (369 + 16))) $((main_y + ratio * (102 + 16))) 1.5
    xdotool key Return
    sleep 1
    import -window root "$out/savepdf-replace.png"
    xdotool key Escape
    sleep 0.5
    xdotool key Escape
    sleep 0.5
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    ls "$folder" > "$out/savepdf-folder.txt"
}

export -f run click_at
export build out photo folder main_x main_y
with_desktop bash -c run
echo "save as PDF: $out/savepdf-converted.png $out/savepdf-dialog.png $out/savepdf-replace.png"
