#!/usr/bin/env bash
# Not a test: downloads a mix log of 300 records from zcv-sim streaming at 9600 baud through
# QSerialPort and the event-loop clock (the whole 40 s window, about 45 s), and prints how evenly
# the event loop ran meanwhile, by a 100 ms timer (goal: at least 300 ticks), and how far the file
# had grown 25 s in (goal: more than 15000 bytes beyond the section head). Builds the driver into
# an existing build folder first:
#   scripts/bench-mixlog-stream.sh [build folder]   (default: build)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BUILD=${1:-$BUILD_DIR}
cmake --build "$BUILD" -j "$JOBS" --target bench_mixlogstream >/dev/null
"$BUILD/bin/bench_mixlogstream"
