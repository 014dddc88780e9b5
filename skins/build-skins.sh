#!/bin/bash
# Renders every skin picture into OUTDIR as 24-bit uncompressed BMP:
#   OUTDIR/TypeA .. TypeH   main window, one set per skin
#   OUTDIR/Login/body.bmp   logged-out background
#   OUTDIR/Setting          settings dialog and the offline picture
#
# Usage: skins/build-skins.sh OUTDIR
#
# Each picture set is one SVG sheet (lib/sheet.awk) rendered once and cut
# into pictures by one convert run, so the whole set takes a few seconds.
# Pictures are built in a scratch folder and copied over only when their
# bytes changed: a rerun leaves up-to-date files (and their times) alone,
# and an interrupted run leaves no half-written picture behind.
set -euo pipefail

die() {
    echo "build-skins: $*" >&2
    exit 1
}

if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
out=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The wrapper some machines put first in PATH is not the real tool.
CONVERT=${CONVERT:-/usr/bin/convert}
RSVG=${RSVG:-rsvg-convert}
command -v "$RSVG" >/dev/null || die "rsvg-convert not found (Debian package librsvg2-bin)"
[ -x "$CONVERT" ] || die "$CONVERT not found (Debian package imagemagick)"
command -v awk >/dev/null || die "awk not found"
command -v fc-list >/dev/null || die "fc-list not found (Debian package fontconfig)"
# Without the font the Korean text would fall back to another face silently.
[ -n "$(fc-list NanumGothic family 2>/dev/null)" ] || die "font NanumGothic not found (Debian package fonts-nanum)"

skins="TypeA TypeB TypeC TypeD TypeE TypeF TypeG TypeH"
palettes=""
for s in $skins Setting; do
    [ -f "$here/palettes/$s.pal" ] || die "missing palette palettes/$s.pal"
    palettes="$palettes $here/palettes/$s.pal"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/build-skins.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# render MANIFEST PALETTE FOLDER: one sheet, cut into FOLDER's pictures.
render() {
    local manifest=$1 skin=$2 folder=$3
    local work="$scratch/work/$folder" dst="$scratch/out/$folder"
    mkdir -p "$work" "$dst"
    awk -f "$here/lib/sheet.awk" -v skin="$skin" -v palettes="$palettes" \
        -v fragdir="$here/src/fragments" -v glyphs="$here/src/glyphs.txt" \
        -v crops="$work/crops" "$here/src/$manifest" > "$work/sheet.svg" \
        || { echo "build-skins: $folder: sheet failed" >&2; return 1; }
    "$RSVG" --format=png "$work/sheet.svg" -o "$work/sheet.png" \
        || { echo "build-skins: $folder: rsvg-convert failed" >&2; return 1; }
    # -type TrueColor keeps few-colour pictures from becoming palette BMPs.
    local args=("$work/sheet.png" -background '#ff00ff' -alpha remove -alpha off
                -type TrueColor -compress None)
    local name w h x y
    while read -r name w h x y; do
        args+=( '(' +clone -crop "${w}x${h}+${x}+${y}" +repage
                -write "BMP3:$dst/$name.bmp" +delete ')' )
    done < "$work/crops"
    args+=(null:)
    "$CONVERT" "${args[@]}" || { echo "build-skins: $folder: convert failed" >&2; return 1; }
}
export -f render
export scratch here palettes CONVERT RSVG

{
    for s in $skins; do echo "main.manifest $s $s"; done
    echo "login.manifest TypeA Login"
    echo "setting.manifest Setting Setting"
} | xargs -P 2 -L 1 bash -c 'render "$@"' render || die "rendering failed"

# Every picture a manifest lists must now exist, 24-bit, at its size; an
# unpainted (magenta) pixel means a fragment does not cover its picture.
expected=0
for crops in "$scratch"/work/*/crops; do
    folder=$(basename "$(dirname "$crops")")
    while read -r name w h x y; do
        f="$scratch/out/$folder/$name.bmp"
        [ -s "$f" ] || die "$folder/$name.bmp was not written"
        expected=$((expected + 1))
    done < "$crops"
done
for dir in "$scratch"/out/*/; do
    holes=$("$CONVERT" "$dir"*.bmp -fill black +opaque '#ff00ff' \
            -format '%f %[fx:maxima.r]\n' info: | awk '$2 > 0 { print $1 }')
    [ -z "$holes" ] || die "unpainted pixels in $(basename "$dir"): $holes"
done

# Install: copy what differs, through a temporary name in the same folder.
mkdir -p "$out"
changed=0
for f in "$scratch"/out/*/*.bmp; do
    folder=$(basename "$(dirname "$f")")
    dst="$out/$folder/$(basename "$f")"
    if [ -f "$dst" ] && cmp -s "$f" "$dst"; then
        continue
    fi
    mkdir -p "$out/$folder"
    cp "$f" "$dst.part.$$"
    mv -f "$dst.part.$$" "$dst"
    changed=$((changed + 1))
done
echo "build-skins: $expected pictures in $out ($changed updated)"
