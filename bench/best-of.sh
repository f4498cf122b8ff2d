# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the comparison scripts. best_of NAME COMMAND... runs the command $runs times,
# its output and error in $work, and keeps the fastest run's wall time (s), processor time
# (user and system, s) and peak memory (MiB) in wall[NAME], cpu[NAME] and peak[NAME].
# A failing run prints its error and ends the script.
declare -A wall cpu peak
best_of() {
    local name=$1
    shift
    local best=
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
            { cat "$work/stderr.txt" >&2; exit 1; }
        read -r e u s m <"$work/time.txt"
        if [ -z "$best" ] || awk "BEGIN { exit !($e < $best) }"; then
            best=$e
            wall[$name]=$e
            cpu[$name]=$(awk "BEGIN { printf \"%.2f\", $u + $s }")
            peak[$name]=$((m / 1024))
        fi
    done
}
