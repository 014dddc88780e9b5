# Shared by scripts/build, scripts/run and scripts/test: the toolchain, the
# build, and the Wine harness (virtual display, prefix, one wineserver).
# Everything these start is recorded and ended by its id in harness_stop.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
source "$ROOT/scripts/deps.sh"

build_all() {
    ensure_deps
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
              -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$BUILD_DIR" -j"$(nproc)"
}

HARNESS_XVFB_PID=
HARNESS_WINESERVER=

# A virtual screen when there is no display; -displayfd picks a free number.
harness_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    HARNESS_XVFB_PID=$!
    local number
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$number"
    echo "No display: using a virtual screen (Xvfb) on $DISPLAY"
}

# Font substitutes: the dialogs ask for Gulim and MS Shell Dlg. NanumGothicCoding
# has the Hangul and, unlike NanumGothic, Gulim's metrics: 9 pt gives the same
# 6 x 12 dialog base units as on Windows, so the skin pictures fit both.
HARNESS_FONT=NanumGothicCoding
harness_font_substitutes() {
    local reg="$WINEPREFIX/fonts.reg"
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
        for face in 굴림 Gulim "MS Shell Dlg" "MS Shell Dlg 2"; do
            printf '"%s"="%s"\r\n' "$face" "$HARNESS_FONT"
        done
    } | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$reg"
    wine regedit /S "$(winepath -w "$reg")"
}

# A prefix inside the build tree, created once with Mono and Gecko disabled
# so that no installer prompt can hang a run.
harness_prefix() {
    harness_prepare_prefix "$BUILD_DIR/wineprefix"
}

# The display-scale tests' own prefix: they set its LogPixels for each case,
# which every process started in that prefix afterwards takes as the screen's
# DPI, so the rest of the suite, in the prefix above, keeps 96 meanwhile.
# Wine 8 reads HKCU\Control Panel\Desktop LogPixels first and falls back to
# HKLM\...\Hardware Profiles\Current\Software\Fonts; tests/support/
# ScaleCases.cpp writes both.
harness_scale_prefix() {
    harness_prepare_prefix "$BUILD_DIR/wineprefix-scale"
}

harness_prepare_prefix() {
    export WINEPREFIX="$1"
    export WINEARCH=win32
    export WINEDEBUG=${WINEDEBUG:--all}
    local stamp="prefix-1 $HARNESS_FONT"
    if [ "$(cat "$WINEPREFIX/.harness-ready" 2>/dev/null)" != "$stamp" ]; then
        echo "Creating the Wine prefix in $WINEPREFIX"
        rm -rf "$WINEPREFIX"
        WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
        harness_font_substitutes
        wineserver -w
        echo "$stamp" >"$WINEPREFIX/.harness-ready"
    fi
    harness_window_management
    harness_no_crash_debugger
}

# Runs a test program in the scale tests' prefix with a wineserver of its
# own, stopped afterwards (also when the run is cut short); the program's exit
# code is the result. ctest starts it (orvyn_add_test ... SCALE_PREFIX),
# inside a harness run or not.
harness_run_in_scale_prefix() {
    harness_scale_prefix
    trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true' EXIT
    trap 'exit 130' INT TERM
    wineserver -p
    # Wine's own background processes start detached from ctest's pipe.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    ORVYN_SCALE_PREFIX=1 wine "$@"
}

# On our own virtual screen there is no window manager: Wine then places and
# activates windows itself, as Windows does, instead of waiting for a manager
# that never answers (every hide and show of a dialog would cost a time-out).
# On a real desktop the desktop's manager keeps the windows.
harness_window_management() {
    local managed=Y
    [ -n "$HARNESS_XVFB_PID" ] && managed=N
    # A prefix set up later in the run (the scale tests') follows this one.
    [ -n "${HARNESS_WINDOWS_MANAGED:-}" ] && managed=$HARNESS_WINDOWS_MANAGED
    export HARNESS_WINDOWS_MANAGED=$managed
    [ "$(cat "$WINEPREFIX/.harness-managed" 2>/dev/null)" = "$managed" ] && return 0
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f >/dev/null 2>&1
    # Let that short-lived server end: the run's own one starts next.
    wineserver -w
    echo "$managed" >"$WINEPREFIX/.harness-managed"
}

# A program that crashes past every handler of its own ends at once, as on a
# system without a debugger: Wine's own would start, wait for someone to look,
# and hold a crashed test program until its time-out.
harness_no_crash_debugger() {
    [ -f "$WINEPREFIX/.harness-no-debugger" ] && return 0
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.harness-no-debugger"
}

# One wineserver for the whole run, so each test program starts fast.
harness_wineserver() {
    wineserver -p
    HARNESS_WINESERVER=1
    # Start Wine's own background processes now, detached from our output:
    # started by a test they would inherit its pipe and keep ctest waiting.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

harness_stop() {
    if [ -n "$HARNESS_WINESERVER" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
        HARNESS_WINESERVER=
    fi
    if [ -n "$HARNESS_XVFB_PID" ]; then
        kill "$HARNESS_XVFB_PID" 2>/dev/null || true
        wait "$HARNESS_XVFB_PID" 2>/dev/null || true
        HARNESS_XVFB_PID=
    fi
}
