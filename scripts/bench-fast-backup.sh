#!/usr/bin/env bash
# Not a test: "zcv backup" of the system parameters and 10 recipes from zcv-sim, whose replies
# start 20 ms after each command and then take the line's character time (9600 baud), once
# paced and once with --fast, one after the other against the same unit. Prints both times and
# their ratio, and fails when the two runs wrote different files (the header line, which holds
# the date and time, aside). Uses the programs of an existing build:
#   scripts/bench-fast-backup.sh [build folder]   (default: build)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BIN=${1:-$ROOT/build}/bin
WORK=$(mktemp -d)
SIM_OUT=$WORK/sim.out

start_sim "$BIN" "$SIM_OUT" --recipes 10 --char-us 1042 --delay 20
trap 'kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; rm -rf "$WORK"' EXIT

# backup NAME [OPTIONS...]: a backup into $WORK/NAME; prints its wall time in seconds.
backup() {
    local name=$1 start end
    shift
    mkdir "$WORK/$name"
    start=$(date +%s.%N)
    "$BIN/zcv" --quiet backup --port "$DEVICE" --dir "$WORK/$name" "$@" >"$WORK/$name.out"
    end=$(date +%s.%N)
    awk -v t0="$start" -v t1="$end" 'BEGIN { printf "%.2f", t1 - t0 }'
}

paced=$(backup paced)
fast=$(backup fast --fast)
echo "paced: $(tail -n1 "$WORK/paced.out"), $paced s"
echo "fast:  $(tail -n1 "$WORK/fast.out"), $fast s"
awk -v p="$paced" -v f="$fast" 'BEGIN { printf "fast / paced: %.3f (%.1f times as fast)\n", f / p, p / f }'

for file in System.ZC5 Recipes.ZC5; do
    if ! cmp -s <(tail -n +2 "$WORK/paced/$file") <(tail -n +2 "$WORK/fast/$file"); then
        echo "$file differs between the paced and the fast backup" >&2
        exit 1
    fi
done
echo "same files (header line aside): $(wc -l <"$WORK/fast/Recipes.ZC5") lines in Recipes.ZC5"
