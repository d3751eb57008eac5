#!/usr/bin/env bash
# Sets up, builds, starts the virtual controller zcv-sim and opens the desktop program on it
# (COM1 of its config.ini). The simulator stops when the window closes.
# Arguments are passed to the desktop program.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${DEMO_PACKAGES[@]}"
build

BIN=$BUILD_DIR/bin
GUI=$BIN/ZeltoControlVUtility
SIM_LINK=${SIM_LINK:-$BUILD_DIR/ttyZCV0}
if [ ! -x "$GUI" ]; then
    echo "The desktop program was not built: $GUI is missing." >&2
    exit 1
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: run this from a desktop session (or set QT_QPA_PLATFORM, e.g. vnc)." >&2
    exit 1
fi

rm -f "$SIM_LINK"
"$BIN/zcv-sim" --link "$SIM_LINK" >"$BUILD_DIR/zcv-sim.log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT

# The link exists once the simulator is ready.
for _ in $(seq 50); do
    [ -e "$SIM_LINK" ] && break
    if ! kill -0 "$sim" 2>/dev/null; then
        echo "zcv-sim did not start:" >&2
        cat "$BUILD_DIR/zcv-sim.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -e "$SIM_LINK" ]; then
    echo "zcv-sim made no device at $SIM_LINK" >&2
    exit 1
fi
echo "zcv-sim answers on $SIM_LINK ($(head -n1 "$BUILD_DIR/zcv-sim.log")), mapped to COM1."

set_ini "$BIN/config.ini" Ports COM1 "$SIM_LINK"
set_ini "$BIN/config.ini" Settings Port 1

"$GUI" "$@"
