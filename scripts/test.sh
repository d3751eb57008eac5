#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless, then builds it a second time under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan) and runs it again. Exits
# non-zero when a test fails or a sanitizer reports anything. SANITIZE=0 skips the second run.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}"
build

# Most of the suite's time is real-time tests waiting on zcv-sim, not the processor: run more of
# them at once than there are cores.
TEST_JOBS=${TEST_JOBS:-$((JOBS * 3))}

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$TEST_JOBS"

if [ "${SANITIZE:-1}" != 0 ]; then
    echo "The test suite again, under AddressSanitizer and UndefinedBehaviorSanitizer"
    build "$ASAN_BUILD_DIR" -DZCV_SANITIZE=ON
    # Every finding fails its test: ASan and UBSan stop the program at the first one, and the
    # leak check runs at its exit.
    export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0
    ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure -j "$TEST_JOBS"
fi
