#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the build into a temporary prefix and checks the desktop program's files: the
# command, the executable with its help file beside it, a valid desktop entry for the
# twelve picture kinds, and the icon. Usage: install-check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "install-check: $*" >&2; exit 1; }

[ -L "$prefix/bin/lumivel" ] || fail "no command bin/lumivel"
program=$(readlink -f "$prefix/bin/lumivel")
[ -x "$program" ] || fail "bin/lumivel leads to no executable"
[ -f "$(dirname "$program")/Lumivel.chm" ] || fail "no help file beside the executable"
[ -x "$prefix/bin/lumivel-pdf" ] || fail "no command bin/lumivel-pdf"
entry="$prefix/share/applications/lumivel.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "desktop entry does not validate"
grep -qx 'Categories=Graphics;' "$entry" || fail "desktop entry not in Graphics"
grep -qx 'Icon=lumivel' "$entry" || fail "desktop entry names another icon"
grep -q '^Name=Lumivel$' "$entry" || fail "desktop entry has another name"
grep -q '^Comment=Convertir des images' "$entry" || fail "desktop entry has no French comment"
kinds=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | grep -c .)
[ "$kinds" -eq 12 ] || fail "desktop entry lists $kinds picture kinds, not 12"
icon="$prefix/share/icons/hicolor/scalable/apps/lumivel.svg"
[ -f "$icon" ] || fail "no icon"
rsvg-convert -w 48 -h 48 "$icon" -o "$prefix/icon.png" || fail "icon does not render"
echo "install-check: ok"
