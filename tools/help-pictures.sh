#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Takes the pictures of the program's windows that the help pages show, from the real
# program under Xvfb with openbox, into resources/help/images/ (compiled into Lumivel.chm
# by the next build). Run it again whenever a window changes:
#     tools/help-pictures.sh            (BUILD_DIR selects the build, default build/release)
# The picture opened in the windows is drawn here (a landscape of our own), so the help file
# holds nothing made by others.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/screenshots/desktop.sh"
images="$root/resources/help/images"
mkdir -p "$images"
# A fixed folder, so that the information window shows a plain name.
work=/tmp/aide-lumivel
rm -rf "$work"
mkdir -p "$work/Vacances"
trap 'rm -rf "$work"' EXIT

# Landscapes at different hours of the day.
skies=('#7fb6e8-#eaf3fb' '#f2a65a-#fbe3c4' '#4a6fa5-#c9d8ee' '#e8907f-#f7d6cc' '#6fc0d8-#e6f6fb' '#2c3e66-#8aa0c8')
suns=('620,140' '520,300' '700,90' '180,260' '400,120' '640,200')
for i in "${!skies[@]}"; do
    convert -size 800x600 gradient:"${skies[$i]}" \
        -fill '#ffd75a' -draw "circle ${suns[$i]} ${suns[$i]%,*},$(( ${suns[$i]#*,} + 60 ))" \
        -fill '#5d9b4a' -draw 'ellipse 200,640 420,220 180,360' \
        -fill '#3f7a36' -draw 'ellipse 650,660 380,200 180,360' \
        -fill '#8a5a3c' -draw 'rectangle 380,380 396,470' \
        -fill '#2f6b2c' -draw 'circle 388,360 388,310' \
        "$work/Vacances/paysage-$((i + 1)).jpg"
done

# Everything below runs on the virtual desktop.
take_pictures() {
    set -euo pipefail
    "$build/src/app/lumivel" "$work/Vacances/paysage-1.jpg" &
    local pid=$! main="" id
    main=$(wait_window "LUMIVEL 1.2")
    eval "$(xdotool getwindowgeometry --shell "$main")"
    local mx=$X my=$Y

    shoot() { # window id, file
        eval "$(xdotool getwindowgeometry --shell "$1")"
        import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
    }
    # The window that a click opened: the visible one of the program that is not the main one.
    opened() {
        local w
        for _ in $(seq 50); do
            w=$(xdotool search --onlyvisible --name "LUMIVEL 1.2" 2>/dev/null | grep -vx "$main" | tail -1 || true)
            [ -n "$w" ] && { echo "$w"; return; }
            sleep 0.1
        done
    }
    # Clicks a 32 x 32 button of the main window (its top-left corner in the window), shoots
    # the window it opens, then closes that window with a right-click, as a user does.
    window_of_button() {
        xdotool mousemove $((mx + $1 + 16)) $((my + $2 + 16)) click 1
        local w
        w=$(opened)
        if [ -z "$w" ]; then
            echo "no window opened by the button at $1,$2" >&2
            return 0
        fi
        sleep 0.8
        if [ $# -ge 4 ]; then "$4" "$w"; fi
        shoot "$w" "$images/$3"
        eval "$(xdotool getwindowgeometry --shell "$w")"
        xdotool mousemove $((X + WIDTH - 6)) $((Y + HEIGHT - 6)) click 3
        sleep 0.5
    }

    # The batch window with the folder chosen and the first thumbnail clicked.
    batch_with_folder() {
        local w=$1 X Y WIDTH HEIGHT dialog=""
        eval "$(xdotool getwindowgeometry --shell "$w")"
        local bx=$X by=$Y
        xdotool mousemove $((bx + 326 + 16)) $((by + 112 + 16)) click 1
        for _ in $(seq 50); do
            dialog=$(xdotool search --onlyvisible --name "Sélectionner un répertoire" 2>/dev/null | head -1 || true)
            [ -n "$dialog" ] && break
            sleep 0.1
        done
        [ -n "$dialog" ] || { echo "no folder dialog" >&2; return 0; }
        sleep 0.5
        xdotool type --delay 20 "$work/Vacances"
        xdotool key Return
        sleep 2
        xdotool mousemove $((bx + 8 + 3 + 33)) $((by + 8 + 3 + 33)) click 1
        sleep 1
        xdotool mousemove $((bx + 300)) $((by + 440))
        sleep 0.3
    }

    xdotool mousemove 0 0
    shoot "$main" "$images/principal.png"
    window_of_button 369 178 multiplier.png batch_with_folder
    window_of_button 369 140 informations.png
    window_of_button 4 292 agrandir.png
    window_of_button 369 254 apropos.png
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
export -f take_pictures
export build images work
with_desktop bash -c take_pictures
# Smaller files: the pictures are screenshots with few colours.
for png in "$images"/*.png; do
    convert "$png" -strip -define png:compression-level=9 "$png"
done
ls -l "$images"
