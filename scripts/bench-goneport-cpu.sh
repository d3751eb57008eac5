#!/usr/bin/env bash
# Not a test: backs up a recipe from zcv-sim, which vanishes in the middle of it (its device
# closes, as when an adapter is pulled out), then lets the event loop run on for SECONDS and
# prints the CPU time taken meanwhile (goal: at most 0.01 CPU seconds per wall second: a port
# whose device went away no longer wakes the loop). Builds the driver into an existing build
# folder first:
#   scripts/bench-goneport-cpu.sh [SECONDS] [build folder]   (defaults: 5, build)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
SECONDS_IDLE=${1:-5}
BUILD=${2:-$BUILD_DIR}
cmake --build "$BUILD" -j "$JOBS" --target bench_goneport >/dev/null
"$BUILD/bin/bench_goneport" "$SECONDS_IDLE"
