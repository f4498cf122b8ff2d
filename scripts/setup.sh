#!/usr/bin/env bash
# Installs the Debian packages Lumivel needs (as root directly, otherwise through sudo),
# makes the French locale the tests use, and builds the release configuration: every
# target, or only the targets named as arguments (scripts/setup.sh lumivel).
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t packages < <(grep -v '^\s*#' scripts/debian-packages.txt | grep -v '^\s*$')
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"
    elif command -v sudo >/dev/null 2>&1; then sudo "$@"
    else
        echo "Please run as root: $*" >&2
        exit 1
    fi
}

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
        echo "Run as root, then start again:" >&2
        echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests check number formatting under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
    as_root sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen
fi

jobs=$(nproc)
# The test command builds with warnings as errors (LUMIVEL_WERROR=ON); the run command does not.
cmake --preset release -DLUMIVEL_WERROR="${LUMIVEL_WERROR:-OFF}" >/dev/null
if [ $# -gt 0 ]; then
    cmake --build --preset release -j "$jobs" --target "$@"
else
    cmake --build --preset release -j "$jobs"
fi
