#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks that no source of src/ uses a higher layer, in its includes and in the libraries
# its CMake targets link. The layers, from the top: app, controls, report, pdf, then
# graphics, printing and help side by side, then core. A layer may use itself and the
# layers below it; the three side by side do not use each other.
# Prints every use that goes up or sideways and exits non-zero when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layer of a folder of src/ (its first one or two names).
rank() {
    case "$1" in
    app) echo 5 ;;
    controls) echo 4 ;;
    report) echo 3 ;;
    pdf) echo 2 ;;
    graphics | printing | help) echo 1 ;;
    core) echo 0 ;;
    *) echo "" ;;
    esac
}

# The layer name of a path below src/: src/platform/graphics/x.h is graphics.
layer_of_path() {
    local rest=${1#src/}
    rest=${rest#platform/}
    echo "${rest%%/*}"
}

# A use is allowed when it stays in its layer or goes down, never to a sibling.
allowed() {
    local from=$1 to=$2
    [ "$from" = "$to" ] && return 0
    local a b
    a=$(rank "$from")
    b=$(rank "$to")
    [ -n "$a" ] && [ -n "$b" ] && [ "$b" -lt "$a" ]
}

failures=0

# Includes: "layer/..." names the layer of the header.
while IFS=: read -r file line text; do
    from=$(layer_of_path "$file")
    to=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z]+)\/.*/\1/' <<<"$text")
    [ -n "$(rank "$to")" ] || continue
    if ! allowed "$from" "$to"; then
        echo "$file:$line: $from includes a header of $to: $text"
        failures=$((failures + 1))
    fi
done < <(git ls-files 'src/*.h' 'src/*.cpp' | xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' || true)

# Libraries: each lumivel target belongs to the layer of the folder that makes it.
declare -A target_layer
cmake_files=$(git ls-files 'src/*CMakeLists.txt' 'src/*.cmake')
for file in $cmake_files; do
    layer=$(layer_of_path "$file")
    while read -r target; do
        target_layer[$target]=$layer
    done < <(grep -oE 'add_(library|executable)\([A-Za-z0-9_-]+' "$file" | sed -E 's/.*\(//')
done
for file in $cmake_files; do
    # Each target_link_libraries call on one line, comments left out.
    while read -r call; do
        read -r target rest <<<"$(sed -E 's/^target_link_libraries\(([^ ]+)(.*)\)$/\1 \2/' <<<"$call")"
        from=${target_layer[$target]:-}
        [ -n "$from" ] || continue
        for lib in $rest; do
            to=${target_layer[$lib]:-}
            [ -n "$to" ] || continue
            if ! allowed "$from" "$to"; then
                echo "$file: $target ($from) links $lib ($to)"
                failures=$((failures + 1))
            fi
        done
    done < <(sed 's/#.*//' "$file" | tr '\n' ' ' | grep -oE 'target_link_libraries\([^)]*\)' | tr -s ' ' || true)
done

if [ "$failures" -gt 0 ]; then
    echo "$failures uses of a higher layer"
    exit 1
fi
echo "No source uses a higher layer."
