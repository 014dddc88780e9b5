#!/usr/bin/env bash
# Runs an end-to-end test program under Wine against a demo site of its own,
# started here on free ports and stopped when the test program ends. The
# program under test is built for the demo's default ports; it reaches this
# demo through its HTTP proxy, which is the demo's web port (that port serves
# every host, the statistics records included).
#   with-demo.sh [DEMO OPTIONS...] -- TEST.exe [TEST ARGUMENTS...]
# The test program finds the demo's logs in the folder named by E2E_DEMO_DIR:
# requests.log (every request, one line each) and stat.log (the records).
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

demo_args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do demo_args+=("$1"); shift; done
[ $# -gt 1 ] || { echo "usage: with-demo.sh [DEMO OPTIONS...] -- TEST.exe [ARGS...]" >&2; exit 2; }
shift

work=$(mktemp -d)
demo=
cleanup() {
    if [ -n "$demo" ]; then
        kill -TERM "$demo" 2>/dev/null
        wait "$demo" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

source "$ROOT/demo/start-free.sh"
demo_start_free "$work/requests.log" --verbose --log "$work/stat.log" "${demo_args[@]}"
started=$?
demo=$DEMO_PID
[ "$started" = 0 ] || exit 1
web_port=$DEMO_WEB_PORT

unset no_proxy NO_PROXY HTTP_PROXY https_proxy HTTPS_PROXY
export http_proxy=http://127.0.0.1:$web_port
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
