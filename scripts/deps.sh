# Sourced by scripts/run and scripts/test: installs what the build and the
# Wine harness need, doing nothing that is already done.
ensure_deps() {
    local need=()
    command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686-posix)
    command -v i686-w64-mingw32-g++-win32 >/dev/null || need+=(g++-mingw-w64-i686-win32)
    command -v i686-w64-mingw32-windres   >/dev/null || need+=(binutils-mingw-w64-i686)
    command -v cmake   >/dev/null || need+=(cmake)
    command -v makensis >/dev/null || need+=(nsis)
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
    [ -f /usr/share/i18n/locales/ko_KR ] || need+=(locales)
    if [ ${#need[@]} -gt 0 ]; then
        install_packages "${need[@]}"
    fi
    ensure_korean_locale
}

# Wine takes its ANSI code page (949) from LANG=ko_KR.UTF-8, and can name
# files in Hangul only when that locale exists: without it the Unix side has
# no character set for them.
ensure_korean_locale() {
    locale -a 2>/dev/null | grep -qix 'ko_KR.utf-\?8' && return 0
    echo "Generating the ko_KR.UTF-8 locale"
    localedef -i ko_KR -f UTF-8 ko_KR.UTF-8
}

install_packages() {
    local need=("$@")

    echo "Installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
}
