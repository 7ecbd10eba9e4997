#!/usr/bin/env bash
# Builds the tests with clang (warnings are errors) and runs them, as ./test.sh does with gcc.
#   scripts/clang-test.sh [--sanitize] [--tests REGEX] [TARGET...]
# --sanitize builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (any finding
# fails its test); --tests runs only the tests whose names match; TARGETs build only those targets
# (default: everything) and, without --tests, run only the tests of those names. The build folder is build-clang, or build-clang-sanitize with --sanitize
# (TALLOWIN_CLANG_BUILD_DIR overrides it); TALLOWIN_CLANG_JOBS limits the parallel compiles.
set -euo pipefail
cd "$(dirname "$0")/.."
SANITIZE=0
TESTS=""
TARGETS=()
while [ $# -gt 0 ]; do
    case "$1" in
    --sanitize) SANITIZE=1 ;;
    --tests)
        shift
        TESTS="$1"
        ;;
    *) TARGETS+=("$1") ;;
    esac
    shift
done
source scripts/ccache-env.sh
FLAGS=""
BUILD_DIR="build-clang"
if [ "$SANITIZE" = 1 ]; then
    FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    BUILD_DIR="build-clang-sanitize"
    # A finding ends the test with a report; leaks are reported too, but for those in system
    # libraries that scripts/lsan-suppressions.txt lists with their reasons.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-suppressions.txt}"
    # scripts/ubsan-suppressions.txt: findings in Qt's headers, each with its reason.
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan-suppressions.txt}"
fi
BUILD_DIR="${TALLOWIN_CLANG_BUILD_DIR:-$BUILD_DIR}"
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWIN_WERROR=ON \
    -DTALLOWIN_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$FLAGS" >/dev/null
if [ ${#TARGETS[@]} -gt 0 ]; then
    [ -n "$TESTS" ] || TESTS="^($(
        IFS='|'
        echo "${TARGETS[*]}"
    ))\$"
    cmake --build "$BUILD_DIR" -j "${TALLOWIN_CLANG_JOBS:-$(nproc)}" --target "${TARGETS[@]}"
else
    cmake --build "$BUILD_DIR" -j "${TALLOWIN_CLANG_JOBS:-$(nproc)}" -- -k 0
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
start=$(date +%s)
if [ -n "$TESTS" ]; then
    ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 900 -j "$(nproc)" -R "$TESTS"
else
    ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 900 -j "$(nproc)"
fi
echo "tests ran in $(($(date +%s) - start)) s"
