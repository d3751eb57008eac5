#!/usr/bin/env bash
# Not a test: the window runs a paced backup of RECIPES recipes from zcv-sim while a timer on
# the window's thread ticks every 10 ms, and prints how late the ticks came (goal: at most
# 50 ms). Builds the driver into an existing build folder first:
#   scripts/bench-window-latency.sh [RECIPES] [build folder]   (defaults: 2, build)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
RECIPES=${1:-2}
BUILD=${2:-$BUILD_DIR}
cmake --build "$BUILD" -j "$JOBS" --target bench_windowlatency zcv-sim >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$BUILD/bin/bench_windowlatency" "$RECIPES"
