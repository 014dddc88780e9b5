#!/usr/bin/env bash
# Builds (when needed) and runs the skinned-controls benchmark under Wine.
# Prints median times and ratios against references measured in the same run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
build_all
cmake --build "$BUILD_DIR" -j2 --target bench_controls

trap harness_stop EXIT
trap 'exit 130' INT TERM
harness_display
harness_prefix
harness_wineserver

wine "$BUILD_DIR/bench/bench_controls.exe"
