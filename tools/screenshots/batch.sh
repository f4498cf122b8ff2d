#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The batch window as a user sees it: a folder of photos chosen through its dialog, a
# thumbnail clicked; the pages being arranged and a thumbnail's menu; the export's progress
# dialog; and the information window of the clicked photo. Pictures go into the folder
# given as first argument.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/desktop.sh"
out="$(shots_folder "${1:-}")"

# A folder of photos as a camera leaves it: the sample photos a few times over, a picture
# in another format, and one damaged file.
folder=$(mktemp -d /tmp/lumivel-batch-shots.XXXXXX)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/Vacances"
folder="$folder/Vacances"
n=1
for round in 1 2 3 4; do
    for photo in "$samples"/photos/*.jpg; do
        ln -s "$photo" "$folder/IMG_$(printf %04d $n).JPG"
        n=$((n + 1))
    done
done
cp "$(ls "$samples"/png/valid/*.png | head -1)" "$folder/plan.png"
head -c 3000 "$samples/photos/book-beside-flowers.jpg" > "$folder/IMG_0006 (copie).JPG"

# The windows are centred on the 1280 x 1024 screen as Qt centres a rectangle on another:
# the middle pixels, (1279 / 2, 1023 / 2), meet (in device pixels).
centred() { echo $(((1279 / 2 - ($1 - 1) / 2) * ratio)) $(((1023 / 2 - ($2 - 1) / 2) * ratio)); }
read -r batch_x batch_y < <(centred 684 452)
read -r main_x main_y < <(centred 770 568)
read -r info_x info_y < <(centred 313 452)

click_at() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep "${4:-0.5}"; }

shoot_box() { import -window root -crop "$(($1 * ratio))x$(($2 * ratio))+$3+$4" +repage "$5"; }

run() {
    "$build/src/app/lumivel" &
    local pid=$!
    wait_window "LUMIVEL 1.2" >/dev/null
    # " Multiplier ", then " Ouvrir " and the folder typed into the dialog.
    click_at $((main_x + ratio * (369 + 16))) $((main_y + ratio * (178 + 16)))
    click_at $((batch_x + ratio * (326 + 16))) $((batch_y + ratio * (112 + 16))) 1 1
    shoot_screen "$out/batch-folder-dialog.png"
    xdotool type --delay 5 "$folder"
    xdotool key Return
    sleep 6
    # The second thumbnail of the first row.
    click_at $((batch_x + ratio * (8 + 73 + 30))) $((batch_y + ratio * (8 + 3 + 30))) 1 1.5
    shoot_box 684 452 "$batch_x" "$batch_y" "$out/batch-window.png"
    # Arranging the pages: the clicked one turned a quarter right, the damaged file (second
    # of the second row) left out, and the first dragged to the second row, caught while it
    # is carried.
    xdotool key ctrl+Right
    click_at $((batch_x + ratio * (8 + 73 + 30))) $((batch_y + ratio * (8 + 73 + 30))) 1 0.5
    xdotool key Delete
    sleep 0.5
    xdotool mousemove $((batch_x + ratio * (8 + 3 + 30))) $((batch_y + ratio * (8 + 3 + 30))) mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((batch_x + ratio * (8 + 33 + 14 * step))) $((batch_y + ratio * (8 + 33 + 9 * step)))
        sleep 0.1
    done
    sleep 0.5
    shoot_box 684 452 "$batch_x" "$batch_y" "$out/batch-arrangement.png"
    xdotool mouseup 1
    sleep 0.5
    # A thumbnail's context menu.
    click_at $((batch_x + ratio * (8 + 143 + 30))) $((batch_y + ratio * (8 + 73 + 30))) 3 1
    shoot_box 684 452 "$batch_x" "$batch_y" "$out/batch-page-menu.png"
    xdotool key Escape
    sleep 0.5
    # " Informer ": the information window, then a right-click closes it.
    click_at $((batch_x + ratio * (326 + 16))) $((batch_y + ratio * (188 + 16))) 1 1
    shoot_box 313 452 "$info_x" "$info_y" "$out/batch-information.png"
    click_at $((640 * ratio)) $((300 * ratio)) 3
    # " Enregistrer ", yes, and the progress dialog while the pages are made.
    click_at $((batch_x + ratio * (326 + 16))) $((batch_y + ratio * (150 + 16))) 1 1
    shoot_screen "$out/batch-question.png"
    xdotool key Return
    # The pages are made in parallel and quickly: the dialog is caught early.
    sleep 0.4
    shoot_screen "$out/batch-progress.png"
    xdotool key Escape
    sleep 1
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

export -f run click_at shoot_box shoot_screen
export build out folder batch_x batch_y main_x main_y info_x info_y
with_desktop bash -c run
echo "batch: $out/batch-window.png $out/batch-arrangement.png $out/batch-page-menu.png" \
    "$out/batch-progress.png $out/batch-information.png"
