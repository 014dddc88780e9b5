#!/bin/bash
# Builds dlgunits.exe and runs it under Wine with the project's font
# substitutes (NanumGothicCoding, as HARNESS_FONT in scripts/lib.sh), once
# per display scale, printing the pixel sizes of templates 102, 137 and 139.
#
# Usage: skins/probe/run.sh [LAYOUTDIR]
#   WINEPREFIX defaults to /tmp/skinprobe-prefix: never the harness's own,
#   whose LogPixels must stay 96.  PROBE_DPIS picks the scales (default
#   "96 120 144 168 192").  With LAYOUTDIR, each run's created rectangles are
#   also written as LAYOUTDIR/<scale>.layout (see lib/layout.awk), the tables
#   that the manifests take their sizes from.
#
# Wine 8 reads the scale from HKCU\Control Panel\Desktop\LogPixels and, when
# that is absent, from HKCC\Software\Fonts\LogPixels (the HKLM hardware
# profile key); the per-user value wins.  The probe sets the per-user one
# and clears the other, so a prefix that once had it set cannot interfere.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${WINEPREFIX:-/tmp/skinprobe-prefix}
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all WINEARCH=win32
# wine reg turns its arguments into UTF-16 by the locale: under C or POSIX
# the Korean face name is stored as "??" and never matches.
export LC_ALL=C.UTF-8
layouts=${1:-}
for t in i686-w64-mingw32-gcc-posix wine wineserver awk; do
    command -v "$t" >/dev/null || { echo "run.sh: $t not found" >&2; exit 1; }
done
exe=$(mktemp -d "${TMPDIR:-/tmp}/dlgunits.XXXXXX")
trap 'rm -rf "$exe"' EXIT
i686-w64-mingw32-gcc-posix -municode -O1 -Wall -o "$exe/dlgunits.exe" "$here/dlgunits.c" -lgdi32 -luser32

x=()
[ -n "${DISPLAY:-}" ] || x=(xvfb-run -a)
[ -f "$WINEPREFIX/system.reg" ] || "${x[@]}" wineboot -i >/dev/null 2>&1
key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
# NanumGothicCoding has Gulim's metrics, so Wine gives the base units of a
# Korean Windows.
font=NanumGothicCoding
for face in "굴림" "Gulim" "MS Shell Dlg" "MS Shell Dlg 2"; do
    wine reg add "$key" /v "$face" /t REG_SZ /d "$font" /f >/dev/null
done
wine reg delete 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /f >/dev/null 2>&1 || true
for dpi in ${PROBE_DPIS:-96 120 144 168 192}; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    # Let that server go: the scale is read when a server starts, and one
    # started without a display would serve a desktop it cannot draw on.
    wineserver -w
    scale=$((dpi * 100 / 96))
    echo "==== LogPixels $dpi ($scale %)"
    "${x[@]}" wine "$exe/dlgunits.exe" | tr -d '\r' | tee "$exe/out.txt"
    wineserver -w
    grep -q "^LOGPIXELSY $dpi\$" "$exe/out.txt" || { echo "run.sh: Wine did not take LogPixels $dpi" >&2; exit 1; }
    if [ -n "$layouts" ]; then
        mkdir -p "$layouts"
        awk -v dpi="$dpi" -v scale="$scale" -f "$here/layout.awk" "$exe/out.txt" > "$layouts/$scale.layout"
    fi
done
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
wineserver -k || true
