# Sourced by scripts/run and scripts/test: installs what the build and the
# Wine harness need, doing nothing that is already done.
ensure_deps() {
    local need=()
    command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686-posix)
    command -v i686-w64-mingw32-g++-win32 >/dev/null || need+=(g++-mingw-w64-i686-win32)
    command -v i686-w64-mingw32-windres   >/dev/null || need+=(binutils-mingw-w64-i686)
    command -v cmake   >/dev/null || need+=(cmake)
    command -v Xvfb    >/dev/null || need+=(xvfb)
    command -v xwd     >/dev/null || need+=(x11-apps)
    command -v rsvg-convert >/dev/null || need+=(librsvg2-bin)
    [ -x /usr/bin/convert ] && /usr/bin/convert -version >/dev/null 2>&1 || need+=(imagemagick)
    [ -f /usr/share/fonts/truetype/nanum/NanumGothic.ttf ] || need+=(fonts-nanum)
    [ -d /usr/src/googletest/googletest ] || need+=(googletest)
    command -v openssl >/dev/null || need+=(openssl)
    command -v file    >/dev/null || need+=(file)
    command -v curl    >/dev/null || need+=(curl)
    [ -x /usr/bin/python3 ] || need+=(python3)
    dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine wine32:i386)
    [ ${#need[@]} -eq 0 ] && return 0

    echo "Installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
}
