#!/usr/bin/env bash
# Renders the backup editor offscreen on a backup of zcv-sim's unit model, a few values changed
# and a recipe copied, into docs/backup-editor.png (or OUT) for the README:
#   scripts/screenshot-backup-editor.sh [OUT] [build folder]
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
OUT=${1:-$ROOT/docs/backup-editor.png}
BUILD=${2:-$BUILD_DIR}
cmake --build "$BUILD" -j "$JOBS" --target backupeditor-tool >/dev/null
mkdir -p "$(dirname "$OUT")"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/backupeditor-tool" screenshot "$OUT"
echo "$OUT"
