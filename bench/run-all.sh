#!/usr/bin/env bash
# Builds what it needs, then measures the whole program against its floor
# under the same Wine harness as the tests, and prints every figure with its
# ratio: start-up, memory, idle (bench/system_bench.py), the usage report's
# round trip (bench_addlog.exe), and the skinned controls (run-controls.sh
# prints those on its own).
#   bench/run-all.sh [--runs N] [--idle SECONDS] [--skip-idle] [--skip-addlog] [--verbose]
# Defaults: 10 runs, a 60 s idle window (about 12 minutes in all);
# "--runs 10 --idle 5" is a quick look.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

runs=10
idle=60
skip_idle=
skip_addlog=
verbose=
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --idle) idle=$2; shift 2 ;;
        --skip-idle) skip_idle=--skip-idle; shift ;;
        --skip-addlog) skip_addlog=1; shift ;;
        --verbose) verbose=--verbose; shift ;;
        *) echo "usage: bench/run-all.sh [--runs N] [--idle SECONDS] [--skip-idle] [--skip-addlog] [--verbose]" >&2; exit 2 ;;
    esac
done

# Every request goes to loopback receivers, directly.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY

build_all
cmake --build "$BUILD_DIR" -j2 --target bench_floor bench_bare bench_launch bench_addlog

# Each program in a folder of its own; the program's as an installation lays
# it out, with no settings left from an earlier run.
WORK=$BUILD_DIR/bench-run
rm -rf "$WORK"
mkdir -p "$WORK/install" "$WORK/floor" "$WORK/bare" "$WORK/stop"
cp "$BUILD_DIR/dist/OrvynMain.exe" "$BUILD_DIR/dist/OrvynStat.dll" "$WORK/install/"
cp -r "$BUILD_DIR/dist/SKIN" "$WORK/install/"
cp "$BUILD_DIR/bench/bench_floor.exe" "$WORK/floor/BenchFloor.exe"
cp "$BUILD_DIR/bench/bench_bare.exe" "$WORK/bare/BenchBare.exe"

DEMO_PID=
cleanup() {
    if [ -n "$DEMO_PID" ]; then
        kill "$DEMO_PID" 2>/dev/null || true
        wait "$DEMO_PID" 2>/dev/null || true
    fi
    harness_stop
}
trap cleanup EXIT
trap 'exit 130' INT TERM
harness_display
harness_prefix
harness_wineserver

# The program talks to the demo site's default ports (cmake/Deployment.cmake).
# Start it there when they are free; a copy already there serves as well.
"$ROOT/demo/serve" --log "$WORK/stat.log" 2>"$WORK/demo.err" &
DEMO_PID=$!
for _ in $(seq 30); do
    grep -q '^demo: web' "$WORK/demo.err" && break
    kill -0 "$DEMO_PID" 2>/dev/null || { DEMO_PID=; break; }
    sleep 0.1
done
[ -n "$DEMO_PID" ] || echo "note: demo site not started here: $(cat "$WORK/demo.err")" >&2

python3 "$ROOT/bench/system_bench.py" --launcher "$BUILD_DIR/bench/bench_launch.exe" \
    --program "$WORK/install/OrvynMain.exe" --floor "$WORK/floor/BenchFloor.exe" \
    --bare "$WORK/bare/BenchBare.exe" --work "$WORK/stop" --runs "$runs" --idle "$idle" $skip_idle $verbose
if [ -n "$DEMO_PID" ]; then
    echo "usage records the demo site received during the runs: $(grep -c . "$WORK/stat.log" || true)"
fi

if [ -z "$skip_addlog" ]; then
    echo
    wine "$BUILD_DIR/bench/bench_addlog.exe" "$(winepath -w "$BUILD_DIR/dist/OrvynStat.dll")" 15
fi
