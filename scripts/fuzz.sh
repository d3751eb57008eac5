#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang and libFuzzer (folder build-fuzz) and runs
# each for a bounded time, at most two at a time and at low priority.
#   scripts/fuzz.sh [SECONDS] [TARGET...]    SECONDS per target (default 180), every target
#                                            of tests/fuzz/targets.txt when none is named
# Inputs the fuzzer finds are kept in build-fuzz/corpus/<target>; the committed seeds in
# tests/fuzz/corpus stay small. An input that crashes, leaks, hangs or runs out of memory is
# copied to tests/fuzz/regressions/<target>/, which the test suite replays; the script then
# exits non-zero. Each target's libFuzzer output is in build-fuzz/logs/<target>.log.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

SECONDS_EACH=${1:-180}
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
    mapfile -t TARGETS <"$ROOT/tests/fuzz/targets.txt"
fi
PARALLEL=${FUZZ_PARALLEL:-2}
FUZZ_DIR=${FUZZ_DIR:-$ROOT/build-fuzz}

ensure_packages "${BUILD_PACKAGES[@]}" clang-14 libclang-rt-14-dev
if [ ! -f "$FUZZ_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZCV_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
fi
cmake --build "$FUZZ_DIR" -j "$JOBS" --target "${TARGETS[@]/#/fuzz_}"

run_target() {
    local name=$1 corpus=$FUZZ_DIR/corpus/$1 artifacts=$FUZZ_DIR/artifacts/$1/
    mkdir -p "$corpus" "$artifacts" "$FUZZ_DIR/logs"
    # The first folder takes new inputs; the seeds are read from the second.
    nice -n 10 "$FUZZ_DIR/bin/fuzz_$name" -max_total_time="$SECONDS_EACH" -max_len=4096 \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" \
        "$corpus" "$ROOT/tests/fuzz/corpus/$name" >"$FUZZ_DIR/logs/$name.log" 2>&1 || true
}

echo "Fuzzing ${TARGETS[*]} for ${SECONDS_EACH} s each, $PARALLEL at a time"
for name in "${TARGETS[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do
        wait -n || true
    done
    run_target "$name" &
done
wait

found=0
for name in "${TARGETS[@]}"; do
    log=$FUZZ_DIR/logs/$name.log
    echo "== $name: $(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$log" | tail -n1)"
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
    for input in "$FUZZ_DIR/artifacts/$name"/*; do
        [ -f "$input" ] || continue
        found=1
        mkdir -p "$ROOT/tests/fuzz/regressions/$name"
        cp "$input" "$ROOT/tests/fuzz/regressions/$name/"
        echo "   kept $(basename "$input") in tests/fuzz/regressions/$name"
    done
done
exit "$found"
