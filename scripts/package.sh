#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds Lumivel's Debian package from this checkout and prints the .deb's path as its last
# line. It sets up as the other commands do (the Debian packages of
# scripts/debian-packages.txt, dpkg-dev and lintian among them), builds the release
# configuration's programs, help file and manual pages, and packs them with CPack into
# build/package/. Then lintian checks the package: an error stops the command.
#     scripts/package.sh
# Install it with: apt install ./build/package/lumivel_<version>_<architecture>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/setup.sh lumivel lumivel-pdf lumivel_package_files >&2

out=$root/build/package
rm -rf "$out"
cpack --config build/release/CPackConfig.cmake -B "$out" >&2
rm -rf "$out/_CPack_Packages"
debs=("$out"/lumivel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package.sh: no package in $out" >&2; exit 1; }

echo "== lintian" >&2
lintian --fail-on error --display-info "${debs[0]}" >&2
echo "${debs[0]}"
