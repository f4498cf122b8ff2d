#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Packs the build into its Debian package, unpacks it (dpkg-deb -x) and checks what it
# holds: the files in place, Depends drawn from the libraries the programs link, valid
# desktop entry and AppStream metadata, manual pages that render, a bash completion that
# completes, and the packaged lumivel-pdf turning a picture into a PDF.
# Usage: package-check.sh BUILD_DIR PICTURE
set -euo pipefail
build=$1
picture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package-check: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/lumivel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single lumivel_*.deb: ${debs[*]}"
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)

# The files, where Debian expects them.
for file in usr/bin/lumivel-pdf usr/libexec/lumivel/lumivel usr/libexec/lumivel/Lumivel.chm \
    usr/share/applications/lumivel.desktop usr/share/icons/hicolor/scalable/apps/lumivel.svg \
    usr/share/metainfo/invalid.lumivel.lumivel.metainfo.xml usr/share/man/man1/lumivel.1.gz \
    usr/share/man/man1/lumivel-pdf.1.gz usr/share/bash-completion/completions/lumivel-pdf \
    usr/share/doc/lumivel/copyright usr/share/doc/lumivel/changelog.gz; do
    [ -f "$root/$file" ] || fail "no $file in the package"
done
[ "$(readlink "$root/usr/bin/lumivel")" = ../libexec/lumivel/lumivel ] ||
    fail "usr/bin/lumivel does not lead to the program"
for program in usr/bin/lumivel-pdf usr/libexec/lumivel/lumivel; do
    [ -x "$root/$program" ] || fail "$program is not executable"
    if readelf -S "$root/$program" | grep -q '\.symtab'; then fail "$program is not stripped"; fi
done

# Every library a program links comes from a package named in Depends. dpkg knows each
# library under one of its two paths (before or after the /usr merge).
depends=$(dpkg-deb -f "$deb" Depends)
# The package names alone, each between commas: ",libc6,libchm1,...,".
depended=",$(sed 's/ *([^)]*)//g; s/ //g' <<<"$depends"),"
for program in usr/bin/lumivel-pdf usr/libexec/lumivel/lumivel; do
    libraries=$(ldd "$root/$program" | awk '{ print $1, $3 }')
    needed=$(readelf -d "$root/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [ -n "$needed" ] || fail "$program links no library"
    paths=()
    for library in $needed; do
        path=$(awk -v lib="$library" '$1 == lib { print $2 }' <<<"$libraries")
        [ -n "$path" ] || fail "$program links $library, which is not found"
        paths+=("$path" "$(readlink -f "$path")")
    done
    owned=$({ dpkg -S "${paths[@]}" 2>/dev/null || true; } | sed 's/^\([^:]*\):[^ ]* \(.*\)/\2 \1/')
    for ((i = 0; i < ${#paths[@]}; i += 2)); do
        owner=$(awk -v a="${paths[i]}" -v b="${paths[i + 1]}" '$1 == a || $1 == b { print $2; exit }' <<<"$owned")
        [ -n "$owner" ] || fail "$program links ${paths[i]}, of no package"
        [[ $depended == *",$owner,"* ]] || fail "$program links ${paths[i]} of '$owner', not in Depends: $depends"
    done
done

# The desktop entry and the AppStream metadata validate; the metadata names the entry,
# both programs, French and English texts, the screenshots, the licence and the rating.
desktop-file-validate "$root/usr/share/applications/lumivel.desktop" || fail "desktop entry does not validate"
metainfo=$root/usr/share/metainfo/invalid.lumivel.lumivel.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "AppStream metadata does not validate"; }
for text in '<launchable type="desktop-id">lumivel.desktop</launchable>' '<binary>lumivel-pdf</binary>' \
    '<summary xml:lang="fr">' '<p xml:lang="fr">' '/principal.png</image>' \
    '<project_license>GPL-2.0-or-later</project_license>' '<content_rating type="oars-1.1"/>' \
    "<release version=\"$version\""; do
    grep -qF "$text" "$metainfo" || fail "AppStream metadata lacks $text"
done

# The packaged programs answer --help and --version, and lumivel-pdf writes a PDF.
pdf_command=$root/usr/bin/lumivel-pdf
[ "$("$pdf_command" --version | head -n 1)" = "lumivel-pdf (Lumivel) $version" ] || fail "lumivel-pdf --version"
[ "$(QT_QPA_PLATFORM=none "$root/usr/bin/lumivel" --version | head -n 1)" = "lumivel (Lumivel) $version" ] ||
    fail "lumivel --version"
help=$("$pdf_command" --help) || fail "lumivel-pdf --help failed"
[[ $help == "Usage : lumivel-pdf IMAGE SORTIE.pdf"* ]] || fail "lumivel-pdf --help has no synopsis"
grep -q '^Codes de sortie :' <<<"$help" || fail "lumivel-pdf --help has no exit codes"
"$pdf_command" "$picture" "$work/page.pdf" || fail "the packaged lumivel-pdf failed on $picture"
[ "$(head -c 8 "$work/page.pdf")" = "%PDF-1.2" ] || fail "the packaged lumivel-pdf wrote no PDF 1.2"
qpdf --check "$work/page.pdf" >/dev/null || fail "qpdf rejects the PDF"
[ "$(pdfinfo "$work/page.pdf" | sed -n 's/^Pages: *//p')" = 1 ] || fail "the PDF has not one page"

# Each manual page renders without a warning, with its exit codes; each option of --help
# is described in the command's page and offered by the completion.
for page in lumivel lumivel-pdf; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" \
        >"$work/$page.txt" 2>"$work/$page.err" || fail "man -l fails on $page.1"
    [ ! -s "$work/$page.err" ] || { cat "$work/$page.err" >&2; fail "man -l warns on $page.1"; }
    grep -q '^CODE DE RETOUR' "$work/$page.txt" || fail "$page.1 has no exit codes"
done
completion=$root/usr/share/bash-completion/completions/lumivel-pdf
options=$(sed -n 's/^  \(--[a-z-]*\).*/\1/p' <<<"$help")
[ -n "$options" ] || fail "lumivel-pdf --help lists no option"
for option in $options; do
    grep -qE "^ {7}${option}( |\$)" "$work/lumivel-pdf.txt" || fail "lumivel-pdf.1 does not describe $option"
done

# The completion, in a folder of its own: options and their values, pictures of the kinds
# read, folders, and files only after "--".
mkdir -p "$work/files/Photos"
touch "$work/files/"{a.jpg,B.PNG,c.txt,d.pdf,e.tiff,f.pspimage,--odd.jpg}
complete_words() {
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        shift
        COMP_WORDS=(lumivel-pdf "$@")
        COMP_CWORD=$#
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        _lumivel_pdf lumivel-pdf "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' sh "$completion" "$@"
}
cd "$work/files"
expect_completion() {
    local expected=$1
    shift
    local got
    got=$(complete_words "$@")
    [ "$got" = "$expected" ] || fail "completing '$*' gives '$got', not '$expected'"
}
expect_completion "$(tr ' ' '\n' <<<"$options" | sort | tr '\n' ' ')" --
expect_completion "--odd.jpg B.PNG Photos a.jpg e.tiff f.pspimage " ""
expect_completion "--odd.jpg B.PNG Photos a.jpg d.pdf e.tiff f.pspimage " a.jpg ""
expect_completion "Photos " --folder ""
expect_completion "--quality " --folder Photos --q
expect_completion "-180 -270 -90 180 270 90 " --turn ""
expect_completion "--odd.jpg B.PNG Photos a.jpg d.pdf e.tiff f.pspimage " --turn 90 a.jpg ""
expect_completion "--odd.jpg " -- --
echo "package-check: ok ($(basename "$deb"))"
