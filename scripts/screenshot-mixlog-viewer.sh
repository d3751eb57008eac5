#!/usr/bin/env bash
# Renders the Mix Log Viewer offscreen on a log of 60 batches from zcv-sim's unit model, six of
# them selected, into docs/mix-log-viewer.png (or OUT) for the README:
#   scripts/screenshot-mixlog-viewer.sh [OUT] [build folder]
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
OUT=${1:-$ROOT/docs/mix-log-viewer.png}
BUILD=${2:-$BUILD_DIR}
cmake --build "$BUILD" -j "$JOBS" --target mixlogviewer-tool >/dev/null
mkdir -p "$(dirname "$OUT")"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/mixlogviewer-tool" screenshot "$OUT"
echo "$OUT"
