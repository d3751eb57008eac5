#!/usr/bin/env bash
# Not a test: runs "zcv mixlog" against zcv-sim streaming its log at full 9600 baud (1 ms a
# character) for the whole 40 s log window, and prints the CPU seconds zcv used per wall second
# (GNU time, package "time", measures it). Uses the programs of an existing build:
#   scripts/bench-mixlog-cpu.sh [build folder]   (default: build)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BIN=${1:-$ROOT/build}/bin
WORK=$(mktemp -d)
SIM_OUT=$WORK/sim.out

# About 91 characters a record: 460 records keep the line busy past the end of the window.
start_sim "$BIN" "$SIM_OUT" --char-us 1000 --mix-log-records 460
trap 'kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; rm -rf "$WORK"' EXIT

start=$(date +%s.%N)
/usr/bin/time -f "%U %S" -o "$WORK/cpu" \
    "$BIN/zcv" --quiet mixlog --port "$DEVICE" --file "$WORK/log.txt" >"$WORK/zcv.out"
end=$(date +%s.%N)
read -r user sys <"$WORK/cpu"

tail -n1 "$WORK/zcv.out"
records=$(grep -c $'\t' "$WORK/log.txt" || true)
awk -v u="$user" -v s="$sys" -v t0="$start" -v t1="$end" -v r="$records" 'BEGIN {
    cpu = u + s; wall = t1 - t0
    printf "zcv mixlog at 9600 baud: %d records, %.2f s wall, %.3f s CPU, %.4f CPU seconds per wall second (goal: at most 0.005)\n",
        r, wall, cpu, cpu / wall }'
