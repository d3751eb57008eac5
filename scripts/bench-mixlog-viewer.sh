#!/usr/bin/env bash
# Not a test: opens a mix log of 10,000 records (zcv-sim's unit model) in the Mix Log Viewer
# offscreen and draws its four charts, five times, and prints each time and the median (goal:
# under 300 ms). Builds the driver into an existing build folder first:
#   scripts/bench-mixlog-viewer.sh [RECORDS] [build folder]   (defaults: 10000, build)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
RECORDS=${1:-10000}
BUILD=${2:-$BUILD_DIR}
cmake --build "$BUILD" -j "$JOBS" --target mixlogviewer-tool >/dev/null
QT_QPA_PLATFORM=offscreen "$BUILD/bin/mixlogviewer-tool" bench "$RECORDS" 5
