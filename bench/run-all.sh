#!/usr/bin/env bash
# Builds what it needs, then measures the whole program against its floor
# under the same Wine harness as the tests, and prints every figure with its
# ratio: start-up, memory, idle (bench/system_bench.py), the usage report's
# round trip (bench_addlog.exe) and switching skins (bench_skin.exe); the
# skinned controls have their own, bench/run-controls.sh.
#   bench/run-all.sh [--runs N] [--idle SECONDS] [--skip-idle] [--skip-addlog] [--verbose] [--dist DIR]
# Defaults: 10 runs, a 60 s idle window (about 15 minutes in all);
# "--runs 10 --idle 5" is a quick look. --dist measures the deliverables of
# another build (default: this build's dist/).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

runs=10
idle=60
skip_idle=
skip_addlog=
verbose=
dist=
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --idle) idle=$2; shift 2 ;;
        --skip-idle) skip_idle=--skip-idle; shift ;;
        --skip-addlog) skip_addlog=1; shift ;;
        --verbose) verbose=--verbose; shift ;;
        --dist) dist=$(cd "$2" && pwd); shift 2 ;;
        *) echo "usage: bench/run-all.sh [--runs N] [--idle SECONDS] [--skip-idle] [--skip-addlog] [--verbose] [--dist DIR]" >&2; exit 2 ;;
    esac
done

# No proxy but the one set below for the program alone.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY no_proxy NO_PROXY

build_all
cmake --build "$BUILD_DIR" -j2 --target bench_floor bench_bare bench_launch bench_addlog bench_skin
dist=${dist:-$BUILD_DIR/dist}

# Each program in a folder of its own; the program's as an installation lays
# it out, with no settings left from an earlier run.
WORK=$BUILD_DIR/bench-run
rm -rf "$WORK"
mkdir -p "$WORK/install" "$WORK/floor" "$WORK/bare" "$WORK/stop"
cp "$dist/OrvynMain.exe" "$dist/OrvynStat.dll" "$WORK/install/"
cp -r "$dist/SKIN" "$WORK/install/"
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

# A demo site of the bench's own, on free ports, so that another copy on the
# default ports (scripts/run) neither collides nor gets the records. The
# program, built for the default ports, reaches it through its HTTP proxy
# (demo/README.md); the floor and the bare dialog make no requests.
source "$ROOT/demo/start-free.sh"
demo_start_free "$WORK/demo.err" --log "$WORK/stat.log" || exit 1

http_proxy=http://127.0.0.1:$DEMO_WEB_PORT python3 "$ROOT/bench/system_bench.py" --launcher "$BUILD_DIR/bench/bench_launch.exe" \
    --program "$WORK/install/OrvynMain.exe" --floor "$WORK/floor/BenchFloor.exe" \
    --bare "$WORK/bare/BenchBare.exe" --work "$WORK/stop" --runs "$runs" --idle "$idle" $skip_idle $verbose
echo "usage records the demo site received during the runs: $(grep -c . "$WORK/stat.log" || true)"

if [ -z "$skip_addlog" ]; then
    echo
    wine "$BUILD_DIR/bench/bench_addlog.exe" "$(winepath -w "$dist/OrvynStat.dll")" 15
fi

# The skins it switches between lie beside it, as beside the program.
echo
cp "$BUILD_DIR/bench/bench_skin.exe" "$WORK/install/"
wine "$WORK/install/bench_skin.exe" 15
