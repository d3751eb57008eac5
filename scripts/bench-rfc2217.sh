#!/usr/bin/env bash
# Not a test: a fast "zcv backup" of the system parameters and 10 recipes from zcv-sim (the
# settings of bench-fast-backup.sh: replies start 20 ms after each command, then take the line's
# character time at 9600 baud), once through ser2net's RFC 2217 port on 127.0.0.1 (ser2net's
# defaults, its character delay included) and once directly on the pseudo-terminal, one after
# the other against the same unit. Prints both times and their ratio (goal: at most 1.2), and
# fails when the two runs wrote different files (the header line aside). Uses the programs of an
# existing build:
#   scripts/bench-rfc2217.sh [build folder]   (default: build)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BIN=${1:-$ROOT/build}/bin
WORK=$(mktemp -d)
SIM_OUT=$WORK/sim.out
SERVER_PID=

start_sim "$BIN" "$SIM_OUT" --recipes 10 --char-us 1042 --delay 20
trap 'kill "$SIM_PID" $SERVER_PID 2>/dev/null; wait "$SIM_PID" $SERVER_PID 2>/dev/null; rm -rf "$WORK"' EXIT

start_ser2net "$DEVICE" "$WORK"

# backup NAME PORT: a fast backup into $WORK/NAME; prints its wall time in seconds.
backup() {
    local name=$1 port=$2 start end
    mkdir "$WORK/$name"
    start=$(date +%s.%N)
    "$BIN/zcv" --quiet backup --fast --port "$port" --dir "$WORK/$name" >"$WORK/$name.out"
    end=$(date +%s.%N)
    awk -v t0="$start" -v t1="$end" 'BEGIN { printf "%.2f", t1 - t0 }'
}

network=$(backup rfc2217 "rfc2217://127.0.0.1:$PORT")
direct=$(backup direct "$DEVICE")
echo "rfc2217: $(tail -n1 "$WORK/rfc2217.out"), $network s"
echo "direct:  $(tail -n1 "$WORK/direct.out"), $direct s"
awk -v n="$network" -v d="$direct" 'BEGIN { printf "rfc2217 / direct: %.3f (goal: at most 1.2)\n", n / d }'

for file in System.ZC5 Recipes.ZC5; do
    if ! cmp -s <(tail -n +2 "$WORK/rfc2217/$file") <(tail -n +2 "$WORK/direct/$file"); then
        echo "$file differs between the backup through ser2net and the direct one" >&2
        exit 1
    fi
done
echo "same files (header line aside): $(wc -l <"$WORK/direct/Recipes.ZC5") lines in Recipes.ZC5"
