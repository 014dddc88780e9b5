#!/bin/bash
# Renders every skin picture into OUTDIR as 24-bit uncompressed BMP:
#   OUTDIR/TypeA .. TypeH   main window, one set per skin
#   OUTDIR/Login/body.bmp   logged-out background
#   OUTDIR/Setting          settings dialog and the offline picture
# at 100 %, and the same set again for each larger display scale in
# OUTDIR/125, OUTDIR/150, OUTDIR/175 and OUTDIR/200 (OUTDIR/150/TypeA/...),
# each picture at the size the layout measured at that scale gives it.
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
scales="100 125 150 175 200"
for sc in $scales; do
    [ -f "$here/src/layout/$sc.layout" ] || die "missing layout src/layout/$sc.layout"
done
palettes=""
for s in $skins Setting; do
    [ -f "$here/palettes/$s.pal" ] || die "missing palette palettes/$s.pal"
    palettes="$palettes $here/palettes/$s.pal"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/build-skins.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# render MANIFEST PALETTE FOLDER SCALE: one sheet, cut into FOLDER's pictures.
render() {
    local manifest=$1 skin=$2 folder=$3 scale=$4
    local work="$scratch/work/$folder" dst="$scratch/out/$folder"
    mkdir -p "$work" "$dst"
    awk -f "$here/lib/sheet.awk" -v skin="$skin" -v palettes="$palettes" \
        -v fragdir="$here/src/fragments" -v glyphs="$here/src/glyphs" \
        -v layout="$here/src/layout/$scale.layout" \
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

jobs=$(for sc in $scales; do
    # 100 % keeps the folders where they always were.
    p=$sc/
    [ "$sc" != 100 ] || p=
    for s in $skins; do echo "main.manifest $s $p$s $sc"; done
    echo "login.manifest TypeA ${p}Login $sc"
    echo "setting.manifest Setting ${p}Setting $sc"
done)
# Status 255 makes xargs start no further sheet after a failed one.
if ! xargs -P 2 -L 1 bash -c 'render "$@" || exit 255' render <<<"$jobs" 2>"$scratch/errors"; then
    grep -v '^xargs: ' "$scratch/errors" >&2 || true
    die "rendering failed"
fi
cat "$scratch/errors" >&2

# Every picture a manifest lists must now exist, 24-bit, at its size; an
# unpainted (magenta) pixel means a fragment does not cover its picture.
expected=0
while read -r crops; do
    folder=${crops#"$scratch"/work/}
    folder=${folder%/crops}
    while read -r name w h x y; do
        f="$scratch/out/$folder/$name.bmp"
        [ -s "$f" ] || die "$folder/$name.bmp was not written"
        expected=$((expected + 1))
    done < "$crops"
done < <(find "$scratch/work" -name crops | sort)
while read -r dir; do
    holes=$("$CONVERT" "$scratch/out/$dir"/*.bmp -fill black +opaque '#ff00ff' \
            -format '%f %[fx:maxima.r]\n' info: | awk '$2 > 0 { print $1 }')
    [ -z "$holes" ] || die "unpainted pixels in $dir: $holes"
done < <(cd "$scratch/out" && find . -name '*.bmp' -printf '%h\n' | sed 's|^\./||' | sort -u |
         awk -F/ '{ print NF, $0 }' | sort -s -n -k1,1 | cut -d' ' -f2-)

# Install: copy what differs, through a temporary name in the same folder.
mkdir -p "$out"
changed=0
while read -r rel; do
    f=$scratch/out/$rel
    folder=$(dirname "$rel")
    dst="$out/$rel"
    if [ -f "$dst" ] && cmp -s "$f" "$dst"; then
        continue
    fi
    mkdir -p "$out/$folder"
    cp "$f" "$dst.part.$$"
    mv -f "$dst.part.$$" "$dst"
    changed=$((changed + 1))
done < <(cd "$scratch/out" && find . -name '*.bmp' | sed 's|^\./||' | sort)
echo "build-skins: $expected pictures in $out ($changed updated)"
