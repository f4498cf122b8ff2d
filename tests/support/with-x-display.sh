#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs the command on the X server of DISPLAY, or, when there is none, on a private Xvfb
# that lives as long as the command.
set -uo pipefail
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi

number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
server=$!
for _ in $(seq 200); do
    [ -s "$number_file" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
number=$(head -n 1 "$number_file")
rm -f "$number_file"
if [ -z "$number" ]; then
    echo "with-x-display: Xvfb did not start" >&2
    kill "$server" 2>/dev/null
    exit 1
fi
# A stop asked of this script reaches the command too, and the server still goes.
DISPLAY=":$number" "$@" &
command=$!
trap 'kill "$command" 2>/dev/null' TERM INT
wait "$command"
status=$?
# Interrupted by the stop: wait for the command's own end.
kill -0 "$command" 2>/dev/null && { wait "$command"; status=$?; }
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
