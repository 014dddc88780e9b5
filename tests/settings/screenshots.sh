#!/usr/bin/env bash
# Shows the real settings dialog under Wine (a virtual screen when there is no
# display) and saves its two pages as docs/settings-general.png and
# docs/settings-quicklinks.png.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
build_all

WORK=$(mktemp -d)
cleanup() {
    harness_stop
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
harness_display
harness_prefix
harness_wineserver

# An installation: the program beside the SKIN folder, and a few stored values.
cp -r "$BUILD_DIR/dist/SKIN" "$WORK/"
cp "$BUILD_DIR/tests/settings_screenshots.exe" "$WORK/"
printf '[UserSetting]\r\nCurrentSkin=TypeC\r\nOpacity=200\r\nTopMost=1\r\n' >"$WORK/OrvynMain.ini"
(cd "$WORK" && wine settings_screenshots.exe)

CONVERT=${CONVERT:-/usr/bin/convert}
"$CONVERT" "$WORK/general.bmp" "$ROOT/docs/settings-general.png"
"$CONVERT" "$WORK/quicklinks.bmp" "$ROOT/docs/settings-quicklinks.png"
echo "docs/settings-general.png, docs/settings-quicklinks.png"
