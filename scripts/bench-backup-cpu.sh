#!/usr/bin/env bash
# Not a test: runs "zcv backup" of one recipe against zcv-sim and prints the CPU seconds zcv
# used per wall second (GNU time, package "time", measures it). The backup is almost all waiting (500 ms per command), so the figure
# shows whether waiting costs anything. Uses the programs of an existing build:
#   scripts/bench-backup-cpu.sh [build folder]   (default: build)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BIN=${1:-$ROOT/build}/bin
WORK=$(mktemp -d)
SIM_OUT=$WORK/sim.out

start_sim "$BIN" "$SIM_OUT" --recipes 1 --char-us 1042
trap 'kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; rm -rf "$WORK"' EXIT

# GNU time gives zcv's user and system CPU; the wall time is taken around it.
start=$(date +%s.%N)
/usr/bin/time -f "%U %S" -o "$WORK/cpu" \
    "$BIN/zcv" backup --port "$DEVICE" --dir "$WORK" --recipes-only --limit 1 >"$WORK/zcv.out"
end=$(date +%s.%N)
read -r user sys <"$WORK/cpu"

tail -n1 "$WORK/zcv.out"
awk -v u="$user" -v s="$sys" -v t0="$start" -v t1="$end" 'BEGIN {
    cpu = u + s; wall = t1 - t0
    printf "zcv backup of one recipe: %.2f s wall, %.3f s CPU, %.4f CPU seconds per wall second\n",
        wall, cpu, cpu / wall }'
