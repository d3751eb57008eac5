#!/usr/bin/env bash
# Not a test: how far one machine goes with a site. Starts N zcv-sim units with different recipe
# counts and reply delays, the last of them silent, and times "zcv site backup --fast --jobs N"
# of all of them (Retries=0) against the same backup of the slowest unit alone. Prints the ratio
# (goal: at most 1.25), zcv's CPU time per unit and its peak memory. With --ser2net the units
# are reached through one ser2net, an RFC 2217 port each on 127.0.0.1. Uses the programs of an
# existing build:
#   scripts/bench-site.sh N [--ser2net] [build folder]   (default: build)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

N=${1:?usage: scripts/bench-site.sh N [--ser2net] [build folder]}
shift
SER2NET=0
if [ "${1:-}" = --ser2net ]; then
    SER2NET=1
    shift
fi
BIN=${1:-$ROOT/build}/bin
WORK=$(mktemp -d)
PIDS=()
trap 'kill "${PIDS[@]}" 2>/dev/null; wait "${PIDS[@]}" 2>/dev/null; rm -rf "$WORK"' EXIT

# Unit 1 is the slowest: the most recipes and the longest delay. The others spread below it; the
# last one never answers.
recipes_of() { if [ "$1" -eq 1 ]; then echo 20; else echo $((2 + ($1 * 7) % 17)); fi; }
delay_of() { if [ "$1" -eq 1 ]; then echo 30; else echo $(((($1 * 11) % 25) + 5)); fi; }

devices=()
for i in $(seq "$N"); do
    options=(--recipes "$(recipes_of "$i")" --delay "$(delay_of "$i")")
    [ "$i" -eq "$N" ] && options+=(--silent)
    start_sim "$BIN" "$WORK/sim$i.out" "${options[@]}"
    PIDS+=("$SIM_PID")
    devices+=("$DEVICE")
done

ports=("${devices[@]}")
if [ "$SER2NET" -eq 1 ]; then
    # One ser2net, one RFC 2217 port per unit.
    base=$((20000 + RANDOM % 20000))
    {
        echo '%YAML 1.1'
        echo '---'
        for i in $(seq "$N"); do
            echo "connection: &unit$i"
            echo "    accepter: telnet(rfc2217),tcp,127.0.0.1,$((base + i))"
            echo "    connector: serialdev,${devices[$((i - 1))]},9600n81,local"
        done
    } >"$WORK/ser2net.yaml"
    ser2net -n -c "$WORK/ser2net.yaml" -P "$WORK/ser2net.pid" 2>"$WORK/ser2net.err" &
    PIDS+=($!)
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$((base + N))") 2>/dev/null && break
        sleep 0.1
    done
    for i in $(seq "$N"); do
        ports[i - 1]="rfc2217://127.0.0.1:$((base + i))"
    done
fi

# site_file FILE FIRST LAST: a site file of units FIRST to LAST.
site_file() {
    {
        printf '[Site]\nName=Bench\nRetries=0\nJobs=%s\n' "$N"
        for i in $(seq "$2" "$3"); do
            printf '\n[Unit %02d]\nPort=%s\n' "$i" "${ports[$((i - 1))]}"
        done
    } >"$1"
}
site_file "$WORK/alone.ini" 1 1
site_file "$WORK/site.ini" 1 "$N"

# run NAME SITE: the site's backup into $WORK/NAME; zcv's wall time, CPU seconds and peak memory
# (KiB) in $WORK/NAME.time, its table in $WORK/NAME.out.
run() {
    /usr/bin/time -f '%e %U %S %M' -o "$WORK/$1.time" \
        "$BIN/zcv" --quiet site backup "$2" --fast --dir "$WORK/$1" >"$WORK/$1.out" || true
}
run alone "$WORK/alone.ini"
run all "$WORK/site.ini"

read -r alone _ _ _ < <(tail -n1 "$WORK/alone.time")
read -r all user system peak < <(tail -n1 "$WORK/all.time")
ok=$(grep -c '  ok  ' "$WORK/all.out" || true)
echo "units: $N ($ok backed up, 1 silent)$([ "$SER2NET" -eq 1 ] && echo ', through one ser2net')"
echo "slowest unit alone: $alone s"
echo "all $N at once:     $all s"
awk -v a="$all" -v s="$alone" -v u="$user" -v y="$system" -v n="$N" -v m="$peak" 'BEGIN {
    printf "ratio: %.3f (goal: at most 1.25)\n", a / s
    printf "zcv CPU: %.2f s in all, %.3f s per unit\n", u + y, (u + y) / n
    printf "zcv peak memory: %.1f MiB\n", m / 1024
}'
if [ "$ok" -ne $((N - 1)) ]; then
    echo "expected $((N - 1)) units backed up:" >&2
    cat "$WORK/all.out" >&2
    exit 1
fi
