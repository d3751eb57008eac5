#!/usr/bin/env bash
# Not a test: N backups and restores by "zcv --fast" against zcv-sim (3 recipes, replies 5 ms
# late), each with a fault drawn from a seeded generator: none, silence, busy, garbage, a unit
# that vanishes, all at a random command line, or a kill (SIGKILL) of zcv at a random moment.
# After each run, and again after the next job that uses the folder ("zcv history"), it checks
# that the folder holds the new complete pair or the earlier one byte for byte, that no journal
# or new file is left, that every history entry is whole or marked incomplete, and that no
# backup file that was ever current is lost. Prints the seed, the runs, the outcomes by kind
# and the files lost; exits 1 when anything was lost or broken. About 4 s a run.
#   scripts/soak.sh N [SEED]   (uses the programs of an existing build; BUILD_DIR)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
RUNS=${1:?usage: scripts/soak.sh N [SEED]}
SEED=${2:-$(date +%s)}
BIN=$BUILD_DIR/bin
WORK=$(mktemp -d)
DIR=$WORK/backup
mkdir "$DIR"
SIM_PID=
stop_sim() {
    if [ -n "$SIM_PID" ]; then
        kill "$SIM_PID" 2>/dev/null || true
        wait "$SIM_PID" 2>/dev/null || true
        SIM_PID=
    fi
}
trap 'stop_sim; rm -rf "$WORK"' EXIT

RANDOM=$SEED
# A job's command lines: "*3" twice, 46 system reads, 3 recipes of 25 and the "?11" of the 4th.
LINES=124
SIM_OPTIONS=(--recipes 3 --delay 5 --char-us 100)
PROBLEMS=0
KNOWN=$WORK/known.sha  # every backup file that was ever current
: >"$KNOWN"
declare -A OUTCOMES=()
declare -A WHOLE=() # the entries checked

problem() {
    echo "run $run ($kind, $job): $*" >&2
    PROBLEMS=$((PROBLEMS + 1))
}

# complete FILE: the file is a whole backup file of the simulated unit.
complete() {
    case $(basename "$1") in
    System.ZC5) [ "$(sed -n '3p' "$1" | tr -d '\r')" = "@" ] &&
        [ "$(sed -n '4p' "$1" | tr -cd '\t' | wc -c)" -eq 46 ] &&
        [ "$(wc -l <"$1")" -eq 4 ] ;;
    Recipes.ZC5) [ "$(sed -n '3p' "$1" | tr -d '\r')" = "@" ] &&
        [ "$(wc -l <"$1")" -eq 6 ] && [ "$(sed -n '6p' "$1" | cut -f1)" = "3" ] ;;
    *) false ;;
    esac
}

pair_sums() {
    (cd "$DIR" && sha256sum System.ZC5 Recipes.ZC5 2>/dev/null) || true
}

remember_current() {
    for f in System.ZC5 Recipes.ZC5; do
        if [ -f "$DIR/$f" ]; then sha256sum <"$DIR/$f" | cut -d' ' -f1 >>"$KNOWN"; fi
    done
    sort -u -o "$KNOWN" "$KNOWN"
}

# check_folder WHEN EARLIER_SUMS SUCCEEDED
check_folder() {
    local when=$1 earlier=$2 succeeded=$3 f entry kind
    if [ "$(pair_sums)" != "$earlier" ]; then
        if [ "$job" = restore ]; then
            problem "$when: a restore changed the backup pair"
        fi
        for f in System.ZC5 Recipes.ZC5; do
            if [ -f "$DIR/$f" ] && ! complete "$DIR/$f"; then
                problem "$when: $f is neither the earlier file nor a complete one"
            fi
        done
        # A recipes-only backup leaves System.ZC5 as it was; a full one replaces both.
        if [ "$job" = "backup" ] && [ "$(cd "$DIR" && sha256sum System.ZC5)" = \
            "$(grep ' System.ZC5$' <<<"$earlier" || true)" ]; then
            problem "$when: a mixed pair (new Recipes.ZC5, earlier System.ZC5)"
        fi
    elif [ "$succeeded" = yes ] && [ "${job%% *}" = backup ]; then
        problem "$when: the backup succeeded but the pair is the earlier one"
    fi
    for entry in "$DIR"/History/*/; do
        [ -d "$entry" ] || continue
        # An entry found whole stays so: entries are never changed once written.
        [ -n "${WHOLE[$entry]:-}" ] && continue
        if [ ! -f "$entry/entry.ini" ]; then
            problem "$when: $(basename "$entry") has no entry.ini"
            continue
        fi
        kind=$(sed -n 's/^Kind=//p' "$entry/entry.ini" | tr -d '\r')
        if [ "$kind" != incomplete ]; then
            for f in "$entry"/*.ZC5; do
                if [ -f "$f" ] && ! complete "$f"; then
                    problem "$when: $kind entry holds a broken $(basename "$f")"
                fi
            done
        fi
        WHOLE[$entry]=1
    done
    return 0
}

# lost: the files ever current that are nowhere in the folder now.
lost_files() {
    local all
    all=$(find "$DIR" -name '*.ZC5' -type f -exec sha256sum {} + | cut -d' ' -f1 | sort -u)
    comm -23 "$KNOWN" <(echo "$all") | wc -l
}

# The first, clean backup.
start_sim "$BIN" "$WORK/sim.out" "${SIM_OPTIONS[@]}"
"$BIN/zcv" --quiet backup --port "$DEVICE" --dir "$DIR" --overwrite --fast >/dev/null
stop_sim
remember_current

started=$(date +%s)
for run in $(seq "$RUNS"); do
    faults=(none silence busy garbage vanish kill)
    kind=${faults[RANDOM % ${#faults[@]}]}
    line=$((RANDOM % LINES + 1))
    case $((RANDOM % 3)) in
    0) job="backup"; args=(backup --overwrite) ;;
    1) job="backup --recipes-only"; args=(backup --overwrite --recipes-only) ;;
    2) job="restore"; args=(restore) ;;
    esac
    read_or_write=R
    [ "$job" = restore ] && read_or_write=W
    fault=()
    case $kind in
    silence) fault=(--stall "$line:3000") ;;
    busy)
        recipe=$((RANDOM % 4))
        parameter=$((recipe == 0 ? 101 + RANDOM % 46 : 4 + RANDOM % 5))
        fault=(--fail-at "$read_or_write:$recipe:$parameter:busy")
        ;;
    garbage) fault=(--cut-reply-at "$line:$((RANDOM % 3))") ;;
    vanish) fault=(--vanish-after-lines "$line") ;;
    esac
    earlier=$(pair_sums)
    start_sim "$BIN" "$WORK/sim.out" "${SIM_OPTIONS[@]}" "${fault[@]}"
    "$BIN/zcv" --quiet "${args[@]}" --port "$DEVICE" --dir "$DIR" --fast >"$WORK/zcv.out" 2>&1 &
    zcv=$!
    result=
    if [ "$kind" = kill ]; then
        sleep "$(awk -v ms=$((RANDOM % 2500)) 'BEGIN { printf "%.3f", ms / 1000 }')"
        if kill -KILL "$zcv" 2>/dev/null; then result=killed; fi
    fi
    status=0
    { wait "$zcv"; } 2>/dev/null || status=$?
    stop_sim
    if [ -z "$result" ]; then
        if [ "$status" -eq 0 ]; then result=ok; else result=failed; fi
    fi
    OUTCOMES["$kind $result"]=$((${OUTCOMES["$kind $result"]:-0} + 1))
    succeeded=no
    [ "$result" = ok ] && succeeded=yes

    # A killed run may leave its journal and new files until the next job.
    if [ "$result" != killed ]; then
        check_folder "after the run" "$earlier" "$succeeded"
        if [ -e "$DIR/.backup-journal" ] || compgen -G "$DIR/.*.new" >/dev/null; then
            problem "a journal or new file left by a run that ended"
        fi
    fi
    if ! "$BIN/zcv" history --dir "$DIR" >"$WORK/history.out" 2>&1; then
        problem "zcv history failed: $(cat "$WORK/history.out")"
    fi
    if [ -e "$DIR/.backup-journal" ] || compgen -G "$DIR/.*.new" >/dev/null; then
        problem "a journal or new file left after the next job"
    fi
    check_folder "after the next job" "$earlier" "$succeeded"
    remember_current
    if [ $((run % 20)) -eq 0 ]; then echo "run $run of $RUNS" >&2; fi
done

lost=$(lost_files)
echo "seed: $SEED"
echo "runs: $RUNS in $(($(date +%s) - started)) s"
echo "outcomes by kind:"
for key in "${!OUTCOMES[@]}"; do
    printf '  %-18s %d\n' "$key" "${OUTCOMES[$key]}"
done | sort
echo "history entries: $(find "$DIR/History" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | wc -l)"
echo "problems: $PROBLEMS"
echo "files lost: $lost"
[ "$lost" -eq 0 ] && [ "$PROBLEMS" -eq 0 ]
