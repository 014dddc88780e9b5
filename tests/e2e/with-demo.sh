#!/usr/bin/env bash
# Runs an end-to-end test program under Wine against a demo site of its own,
# started here on free ports and stopped when the test program ends. The
# program under test is built for the demo's default ports; it reaches this
# demo through its HTTP proxy, which is the demo's web port (that port serves
# every host, the statistics records included).
#   with-demo.sh [--proxy-refused] [DEMO OPTIONS...] -- TEST.exe [TEST ARGUMENTS...]
# --proxy-refused points the proxy at a port of 127.0.0.1 that is held bound
# but never listens, so that every connection, pages and records alike, is
# refused at once and nothing reaches the demo; E2E_PROXY_REFUSED=1 says so.
# The test program finds the demo's logs in the folder named by E2E_DEMO_DIR:
# requests.log (every request, one line each) and stat.log (the records).
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

unset E2E_PROXY_REFUSED
demo_args=()
proxy_refused=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
        --proxy-refused) proxy_refused=1 ;;
        *) demo_args+=("$1") ;;
    esac
    shift
done
[ $# -gt 1 ] || { echo "usage: with-demo.sh [--proxy-refused] [DEMO OPTIONS...] -- TEST.exe [ARGS...]" >&2; exit 2; }
shift

work=$(mktemp -d)
demo=
holder=
cleanup() {
    for pid in $demo $holder; do
        kill -TERM "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

source "$ROOT/demo/start-free.sh"
demo_start_free "$work/requests.log" --verbose --log "$work/stat.log" "${demo_args[@]}"
started=$?
demo=$DEMO_PID
[ "$started" = 0 ] || exit 1
proxy_port=$DEMO_WEB_PORT

if [ -n "$proxy_refused" ]; then
    # Bound without listen: the kernel refuses each connection, and no other
    # process can take the port while the holder lives.
    timeout 3600 python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
time.sleep(3600)' </dev/null >"$work/refused.port" 2>&1 &
    holder=$!
    proxy_port=
    for _ in $(seq 100); do
        proxy_port=$(sed -n 's/^\([0-9][0-9]*\)$/\1/p' "$work/refused.port")
        [ -n "$proxy_port" ] && break
        kill -0 "$holder" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$proxy_port" ] || { echo "with-demo: no port to refuse: $(cat "$work/refused.port")" >&2; exit 1; }
    if (exec 3<>"/dev/tcp/127.0.0.1/$proxy_port") 2>/dev/null; then
        echo "with-demo: port $proxy_port takes connections" >&2
        exit 1
    fi
    export E2E_PROXY_REFUSED=1
fi

unset no_proxy NO_PROXY HTTP_PROXY https_proxy HTTPS_PROXY
export http_proxy=http://127.0.0.1:$proxy_port
export E2E_DEMO_DIR=$work

wine "$@" 2>&1 | tee "$work/test.out"
rc=${PIPESTATUS[0]}
# A filter that matches nothing passes too: insist that tests ran.
if [ "$rc" = 0 ] && ! grep -Eq '^\[==========\] [1-9][0-9]* tests? from .* ran' "$work/test.out"; then
    echo "with-demo: no test ran" >&2
    rc=1
fi
if [ "$rc" != 0 ]; then
    echo "---- demo site requests ----" >&2; cat "$work/requests.log" >&2
    echo "---- statistics records ----" >&2; cat "$work/stat.log" >&2 2>/dev/null
fi
exit "$rc"
