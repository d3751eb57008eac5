#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless, then runs it again built under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan, built while the first run goes
# on). Exits non-zero when a test fails or a sanitizer reports anything. SANITIZE=0 skips the
# second run.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}"
build

# Most of the suite's time is real-time tests waiting on zcv-sim, not the processor: run more of
# them at once than there are cores.
TEST_JOBS=${TEST_JOBS:-$((JOBS * 3))}

export QT_QPA_PLATFORM=offscreen
SANITIZE=${SANITIZE:-1}

# Every finding fails its test: ASan and UBSan stop the program at the first one, and the leak
# check runs at its exit.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0

# The sanitizer build compiles at the lowest priority while the normal suite runs beside it (the
# suite mostly sleeps, waiting on zcv-sim in real time), and at normal priority once it is done. The long real-time tests (label
# "long") are built first and run as soon as they are, beside the rest of the build, at normal
# priority. Their output, then the build's, is shown once the build is done.
# sanitizer_build [CMAKE --build OPTIONS...]: a step of the sanitizer build, at the lowest
# priority unless the normal suite is done. A step that starts just as the suite ends is put
# back at normal priority either here or by the renice_tree that follows the suite: here only
# once nice has lowered it, since a renice before that would be undone by nice itself.
sanitizer_build() {
    local niceness=19
    if [ -f "$NORMAL_DONE" ]; then niceness=0; fi
    nice -n "$niceness" cmake --build "$ASAN_BUILD_DIR" -j "$JOBS" "$@" &
    local pid=$!
    if [ "$niceness" = 19 ]; then
        while kill -0 "$pid" 2>/dev/null && [ "$(ps -o ni= -p "$pid" | tr -d ' ')" != 19 ]; do
            sleep 0.01
        done
        if [ -f "$NORMAL_DONE" ]; then renice_tree "$pid"; fi
    fi
    wait "$pid"
}

sanitizer_build_and_long_tests() {
    if [ ! -f "$ASAN_BUILD_DIR/CMakeCache.txt" ]; then
        configure "$ASAN_BUILD_DIR" -DZCV_SANITIZE=ON
    fi
    local long=() tests=0 built=0
    mapfile -t long < <(ctest --test-dir "$ASAN_BUILD_DIR" -N -L long |
        sed -n 's/^ *Test *#[0-9]*: //p')
    if [ ${#long[@]} -gt 0 ]; then
        sanitizer_build --target "${long[@]}" || return
    fi
    ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure -L long -j "$TEST_JOBS" \
        >"$LONG_LOG" 2>&1 &
    local tests_pid=$!
    sanitizer_build || built=$?
    wait "$tests_pid" || tests=$?
    echo "$tests" >"$LONG_STATUS"
    return "$built"
}

# renice_tree PID: puts a process and everything it has started back at normal priority, so
# that on a machine busy with other work, the build left at the lowest priority still gets its
# share once nothing of ours needs the processor. Only root may do so; others keep the priority.
renice_tree() {
    local child
    renice -n 0 -p "$1" >/dev/null 2>&1 || return 0
    for child in $(pgrep -P "$1" || true); do renice_tree "$child"; done
}

# end_tree PID: ends a process, then everything it had started.
end_tree() {
    local children child
    children=$(pgrep -P "$1" || true)
    kill "$1" 2>/dev/null || true
    for child in $children; do end_tree "$child"; done
}

ASAN_PID=
if [ "$SANITIZE" != 0 ]; then
    ASAN_LOG=$(mktemp)
    LONG_LOG=$(mktemp)
    LONG_STATUS=$(mktemp)
    NORMAL_DONE=$(mktemp -u) # made once the normal suite is done
    # On an early exit, the sanitizer build and its tests stop too.
    trap 'rm -f "$ASAN_LOG" "$LONG_LOG" "$LONG_STATUS" "$NORMAL_DONE"; [ -z "$ASAN_PID" ] || end_tree "$ASAN_PID"' EXIT
    sanitizer_build_and_long_tests >"$ASAN_LOG" 2>&1 &
    ASAN_PID=$!
fi

ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$TEST_JOBS"

if [ "$SANITIZE" != 0 ]; then
    echo "The test suite again, under AddressSanitizer and UndefinedBehaviorSanitizer"
    touch "$NORMAL_DONE"
    renice_tree "$ASAN_PID"
    built=0
    wait "$ASAN_PID" || built=$?
    ASAN_PID=
    cat "$ASAN_LOG"
    [ "$built" -eq 0 ] || exit "$built"
    echo "The long real-time tests, run while the rest was built:"
    cat "$LONG_LOG"
    long_status=$(cat "$LONG_STATUS")
    ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure -LE long -j "$TEST_JOBS"
    [ "$long_status" -eq 0 ] || exit "$long_status"
fi
