#!/usr/bin/env bash
# Shows the real settings dialog at 150 % and 200 % under Wine, in the scale
# tests' own prefix with its LogPixels set, and saves the general page as
# docs/settings-general-150.png and docs/settings-general-200.png.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
build_all

WORK=$(mktemp -d)
set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
        /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
cleanup() {
    set_dpi 96 || true
    harness_stop
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
harness_display
harness_scale_prefix
harness_wineserver

cp -r "$BUILD_DIR/dist/SKIN" "$WORK/"
cp "$BUILD_DIR/tests/settings_screenshots.exe" "$WORK/"
printf '[UserSetting]\r\nCurrentSkin=TypeC\r\nOpacity=200\r\nTopMost=1\r\n' >"$WORK/OrvynMain.ini"
CONVERT=${CONVERT:-/usr/bin/convert}
for scale in 150:144 200:192; do
    set_dpi "${scale#*:}"
    (cd "$WORK" && wine settings_screenshots.exe)
    "$CONVERT" "$WORK/general.bmp" "$ROOT/docs/settings-general-${scale%:*}.png"
    echo "docs/settings-general-${scale%:*}.png"
done
