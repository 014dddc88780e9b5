# Sourced: demo_start_free LOG [OPTIONS...] starts demo/serve on free ports
# in the background, bounded to an hour even if the caller never stops it,
# with its output in files only (a test runner does not wait for it). The
# start line, and with --verbose every request, go to LOG; the caller passes
# --log FILE among the options for the records. Sets DEMO_PID and
# DEMO_WEB_PORT, or returns 1 with the reason on stderr.
DEMO_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

demo_start_free() {
    local log=$1; shift
    DEMO_WEB_PORT=
    timeout 3600 "$DEMO_HERE/serve" --web-port 0 --stat-port 0 "$@" </dev/null >/dev/null 2>"$log" &
    DEMO_PID=$!
    for _ in $(seq 100); do
        DEMO_WEB_PORT=$(sed -n 's|^demo: web http://127.0.0.1:\([0-9]*\)/ .*|\1|p' "$log")
        [ -n "$DEMO_WEB_PORT" ] && return 0
        kill -0 "$DEMO_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "the demo site did not come up: $(cat "$log")" >&2
    return 1
}
