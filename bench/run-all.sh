#!/usr/bin/env bash
# Builds what it needs, then measures the whole program against its floor
# under the same Wine harness as the tests, and prints every figure with its
# ratio: start-up, memory (resident and anonymous, also without the
# statistics library), idle wake-ups per network poll (bench/system_bench.py),
# the usage report's round trip (bench_addlog.exe), switching skins
# (bench_skin.exe) and a soak of settings re-applies on the running program
# (bench_soak.exe); the
# skinned controls have their own, bench/run-controls.sh.
#   bench/run-all.sh [--runs N] [--idle SECONDS] [--skip-idle] [--skip-addlog] [--skip-soak] [--verbose] [--dist DIR] [--out FILE]
# Defaults: 12 rounds (a multiple of 3: each program takes each place in the
# order equally often), a 60 s idle window (about 20 minutes in all);
# "--runs 3 --idle 5" is a quick look. --dist measures the deliverables of
# another build (default: this build's dist/). Every figure also goes to a
# Markdown file with the date, the command and the commit (default:
# build/bench-results.md); the run the README quotes is kept in
# bench/results/.
set -euo pipefail
command_line="bench/run-all.sh${*:+ $*}"
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

runs=12
idle=60
skip_idle=
skip_addlog=
skip_soak=
verbose=
dist=
out=
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --idle) idle=$2; shift 2 ;;
        --skip-idle) skip_idle=--skip-idle; shift ;;
        --skip-addlog) skip_addlog=1; shift ;;
        --skip-soak) skip_soak=1; shift ;;
        --verbose) verbose=--verbose; shift ;;
        --dist) dist=$(cd "$2" && pwd); shift 2 ;;
        --out) out=$2; shift 2 ;;
        *) echo "usage: bench/run-all.sh [--runs N] [--idle SECONDS] [--skip-idle] [--skip-addlog] [--skip-soak] [--verbose] [--dist DIR] [--out FILE]" >&2; exit 2 ;;
    esac
done
if [ $((runs % 3)) -ne 0 ] || [ "$runs" -lt 3 ]; then
    echo "bench/run-all.sh: --runs must be a positive multiple of 3 (each program takes each place equally often)" >&2
    exit 2
fi

# No proxy but the one set below for the program alone.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY no_proxy NO_PROXY

build_all
cmake --build "$BUILD_DIR" -j2 --target bench_floor bench_floor_controls bench_bare bench_launch bench_addlog bench_skin
dist=${dist:-$BUILD_DIR/dist}

# Each program in a folder of its own; the program's as an installation lays
# it out, with no settings left from an earlier run.
WORK=$BUILD_DIR/bench-run
rm -rf "$WORK"
mkdir -p "$WORK/install" "$WORK/no-stat" "$WORK/floor" "$WORK/floor-controls" "$WORK/bare" "$WORK/stop"
cp "$dist/OrvynMain.exe" "$dist/OrvynStat.dll" "$WORK/install/"
cp -r "$dist/SKIN" "$WORK/install/"
# The program without its statistics library: what it costs before the
# usage report's adapter lookup.
cp "$dist/OrvynMain.exe" "$WORK/no-stat/"
cp -r "$dist/SKIN" "$WORK/no-stat/"
cp "$BUILD_DIR/bench/bench_floor.exe" "$WORK/floor/BenchFloor.exe"
cp "$BUILD_DIR/bench/bench_floor_controls.exe" "$WORK/floor-controls/BenchFloor.exe"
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

# The record of this run: when, what, where, and on what load.
out=${out:-$BUILD_DIR/bench-results.md}
mkdir -p "$(dirname "$out")"
commit=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)
git -C "$ROOT" diff --quiet HEAD 2>/dev/null || commit="$commit with local changes"
{
    echo "# bench/run-all.sh, $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo
    echo "- command: \`$command_line\`"
    echo "- commit: $commit; $(wine --version 2>/dev/null || echo wine); $(nproc) cores"
    echo "- load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
} >"$out"

# A demo site of the bench's own, on free ports, so that another copy on the
# default ports (scripts/run) neither collides nor gets the records. The
# program and the floor, built for the default ports, reach it through their
# HTTP proxy (demo/README.md); the bare dialog makes no requests. Every
# request goes to demo.err, where the bench sees the home page asked for.
source "$ROOT/demo/start-free.sh"
demo_start_free "$WORK/demo.err" --log "$WORK/stat.log" --verbose || exit 1

http_proxy=http://127.0.0.1:$DEMO_WEB_PORT python3 "$ROOT/bench/system_bench.py" --launcher "$BUILD_DIR/bench/bench_launch.exe" \
    --program "$WORK/install/OrvynMain.exe" --floor "$WORK/floor/BenchFloor.exe" \
    --bare "$WORK/bare/BenchBare.exe" --floor-controls "$WORK/floor-controls/BenchFloor.exe" --no-stat "$WORK/no-stat/OrvynMain.exe" --work "$WORK/stop" \
    --runs "$runs" --idle "$idle" $skip_idle $verbose \
    --demo-log "$WORK/demo.err" --stat-log "$WORK/stat.log" --out "$out"
records="usage records the demo site received during the runs: $(grep -c . "$WORK/stat.log" || true)"
echo "$records"
echo "- ${records^}." >>"$out"

# The other figures go to the record as printed.
record_output() {
    local title=$1; shift
    local text
    text=$("$@" | tr -d '\r')
    echo
    echo "$text"
    printf '\n%s\n\n```\n%s\n```\n' "$title" "$text" >>"$out"
}

if [ -z "$skip_addlog" ]; then
    record_output "The usage report's round trip:" wine "$BUILD_DIR/bench/bench_addlog.exe" "$(winepath -w "$dist/OrvynStat.dll")" 15
fi

# The skins it switches between lie beside it, as beside the program.
cp "$BUILD_DIR/bench/bench_skin.exe" "$WORK/install/"
record_output "Switching skins:" wine "$WORK/install/bench_skin.exe" 15

# The soak: 1,000 settings re-applies on the running program, from an
# installation of its own, through the same demo site; a figure that grew is
# in the record, and a soak that could not drive the program says so there.
soak_run() {
    http_proxy=http://127.0.0.1:$DEMO_WEB_PORT wine "$BUILD_DIR/bench/bench_soak.exe" \
        "$(winepath -w "$WORK/soak/OrvynMain.exe")" 1000 50 "$(winepath -w "$WORK/demo.err")" \
        || echo "bench_soak ended with $?"
}
if [ -z "$skip_soak" ]; then
    cmake --build "$BUILD_DIR" -j2 --target bench_soak
    mkdir -p "$WORK/soak"
    cp "$dist/OrvynMain.exe" "$dist/OrvynStat.dll" "$WORK/soak/"
    cp -r "$dist/SKIN" "$WORK/soak/"
    record_output "The soak:" soak_run
fi

load="load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$load"
printf '\n%s\n' "${load^}" >>"$out"
echo
echo "written to $out"
