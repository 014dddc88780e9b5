#!/usr/bin/env bash
# make-icon.sh SOURCE.svg OUT.ico: renders a multi-size Windows icon.
set -euo pipefail
src=$1 out=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 32 48; do
    rsvg-convert -w $size -h $size "$src" -o "$tmp/$size.png"
done
/usr/bin/convert "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" "$out"
