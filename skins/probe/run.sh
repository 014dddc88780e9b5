#!/bin/bash
# Builds dlgunits.exe and runs it under Wine with the project's font
# substitutes (NanumGothicCoding, as HARNESS_FONT in scripts/lib.sh), printing
# the pixel sizes of templates 102 and 137.
# Usage: skins/probe/run.sh   (WINEPREFIX defaults to /tmp/skinprobe-prefix)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${WINEPREFIX:-/tmp/skinprobe-prefix}
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
# wine reg turns its arguments into UTF-16 by the locale: under C or POSIX
# the Korean face name is stored as "??" and never matches.
export LC_ALL=C.UTF-8
for t in i686-w64-mingw32-gcc-posix wine wineserver; do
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
# Let that server go: one started without a display would serve the probe
# a desktop it cannot draw on.
wineserver -w
"${x[@]}" wine "$exe/dlgunits.exe"
wineserver -k || true
