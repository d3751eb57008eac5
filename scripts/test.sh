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

# The sanitizer build compiles at the lowest priority while the normal suite runs beside it:
# the suite mostly sleeps, waiting on zcv-sim in real time. Its output is shown once it is done.
ASAN_PID=
if [ "$SANITIZE" != 0 ]; then
    ASAN_LOG=$(mktemp)
    trap 'rm -f "$ASAN_LOG"; [ -n "$ASAN_PID" ] && kill "$ASAN_PID" 2>/dev/null; true' EXIT
    (
        renice -n 19 -p "$BASHPID" >/dev/null
        build "$ASAN_BUILD_DIR" -DZCV_SANITIZE=ON
    ) >"$ASAN_LOG" 2>&1 &
    ASAN_PID=$!
fi

ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$TEST_JOBS"

if [ "$SANITIZE" != 0 ]; then
    echo "The test suite again, under AddressSanitizer and UndefinedBehaviorSanitizer"
    built=0
    wait "$ASAN_PID" || built=$?
    ASAN_PID=
    cat "$ASAN_LOG"
    [ "$built" -eq 0 ] || exit "$built"
    # Every finding fails its test: ASan and UBSan stop the program at the first one, and the
    # leak check runs at its exit.
    export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0
    ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure -j "$TEST_JOBS"
fi
