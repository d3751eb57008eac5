#!/usr/bin/env bash
# Not a test: how long the window takes from start until it is mapped, beside a bare Qt Widgets
# window with a tab widget of four pages. Starts each program N times in turn under Xvfb (no
# window manager), times start to mapped window, and prints both medians, their ratio and the
# peak resident memory of each. Installs Xvfb and the X11 headers when they are missing, and
# builds the bare window and the timer into BUILD/bench-startup.
#   scripts/bench-startup.sh [N] [build folder]   (defaults: 20, build)
# BARE_WINDOW may name a bare window program built elsewhere.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
RUNS=${1:-20}
BUILD=${2:-$BUILD_DIR}
BIN=$BUILD/bin
HERE=$ROOT/scripts/bench-startup
OUT=$BUILD/bench-startup

ensure_packages xvfb libx11-dev qt6-qpa-plugins "${BUILD_PACKAGES[@]}"
[ -x "$BIN/ZeltoControlVUtility" ] || build "$BUILD"
mkdir -p "$OUT"
if [ ! -x "$OUT/map-timer" ] || [ "$HERE/map-timer.c" -nt "$OUT/map-timer" ]; then
    gcc -O2 -Wall -Wextra -o "$OUT/map-timer" "$HERE/map-timer.c" -lX11
fi
BARE=${BARE_WINDOW:-$OUT/bare-window}
if [ -z "${BARE_WINDOW:-}" ] && { [ ! -x "$BARE" ] || [ "$HERE/bare-window.cpp" -nt "$BARE" ]; }; then
    # Built as the programs are, with the flags of a RelWithDebInfo build.
    read -ra QT_FLAGS <<<"$(pkg-config --cflags --libs Qt6Widgets)"
    g++ -std=c++20 -O2 -g -DNDEBUG -fPIC -o "$BARE" "$HERE/bare-window.cpp" "${QT_FLAGS[@]}"
fi

WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# A display of its own, so that nothing else on it disturbs the timing.
for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAY_NUMBER=$n; break; }
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
export QT_QPA_PLATFORM=xcb

# The utility runs from a copy of its folder, so that its config.ini is one of its own: the
# ports of a plain machine (no mapping), the choice saved after the first run.
APP=$WORK/app
mkdir -p "$APP"
cp "$BIN/ZeltoControlVUtility" "$BIN/help.txt" "$APP/"
[ -f "$BIN/config.ini" ] && cp "$BIN/config.ini" "$APP/"

SETTLE_MS=300
# One untimed start of each first, so that both start with their libraries in the page cache.
# What the programs say on standard error goes to a log, shown only when a start fails.
timed() { "$OUT/map-timer" "$SETTLE_MS" "$@" 2>>"$WORK/stderr" || { cat "$WORK/stderr" >&2; exit 1; }; }
timed "$BARE" >/dev/null
timed "$APP/ZeltoControlVUtility" >/dev/null
for _ in $(seq "$RUNS"); do
    timed "$BARE" >>"$WORK/bare"
    timed "$APP/ZeltoControlVUtility" >>"$WORK/utility"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
bare_ms=$(cut -d' ' -f1 "$WORK/bare" | median)
app_ms=$(cut -d' ' -f1 "$WORK/utility" | median)
bare_kb=$(cut -d' ' -f2 "$WORK/bare" | median)
app_kb=$(cut -d' ' -f2 "$WORK/utility" | median)
bare_cpu=$(cut -d' ' -f3 "$WORK/bare" | median)
app_cpu=$(cut -d' ' -f3 "$WORK/utility" | median)
awk -v n="$RUNS" -v b="$bare_ms" -v a="$app_ms" -v bk="$bare_kb" -v ak="$app_kb" \
    -v bc="$bare_cpu" -v ac="$app_cpu" 'BEGIN {
    printf "start to mapped window, median of %d starts each under Xvfb:\n", n
    printf "  bare Qt window (4 tabs):  %7.1f ms (%4.0f ms CPU)   peak resident memory %5.1f MB\n",
        b, bc, bk / 1024
    printf "  ZeltoControlVUtility:     %7.1f ms (%4.0f ms CPU)   peak resident memory %5.1f MB\n",
        a, ac, ak / 1024
    printf "  ratio: %.3f (goal: at most 1.15)\n", a / b }'
