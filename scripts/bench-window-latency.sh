#!/usr/bin/env bash
# Not a test: how late a timer on the window's thread, ticking every 10 ms, comes (goal: at
# most 50 ms), in two cases: the window runs a paced backup of RECIPES recipes from zcv-sim, and
# the window starts with COM1 to COM10 on device servers that take the connection and never
# answer, from its first paint until every port has answered. Builds the driver into an existing
# build folder first:
#   scripts/bench-window-latency.sh [RECIPES] [build folder]   (defaults: 2, build)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
RECIPES=${1:-2}
BUILD=${2:-$BUILD_DIR}
cmake --build "$BUILD" -j "$JOBS" --target bench_windowlatency zcv-sim >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$BUILD/bin/bench_windowlatency" "$RECIPES"
"$BUILD/bin/bench_windowlatency" --startup 10
