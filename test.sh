#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors), checks the
# formatting and runs every test. Benchmarks are built but not run.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
source scripts/ccache-env.sh
# The cache's statistics at the end, whether the run passed or not.
if command -v ccache >/dev/null; then
    trap 'ccache -s' EXIT
fi
BUILD_DIR="${TALLOWIN_TEST_BUILD_DIR:-build-test}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWIN_WERROR=ON >/dev/null
cmake --build "$BUILD_DIR" -- -k 0
./scripts/check-format.sh
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 -j "$(nproc)"
# The fuzz harnesses replay their seed corpora (clang only; scripts/fuzz.sh fuzzes them).
if command -v clang++ >/dev/null; then
    FUZZ_DIR="${TALLOWIN_FUZZ_BUILD_DIR:-build-fuzz}"
    CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTALLOWIN_BUILD_TESTS=OFF -DTALLOWIN_BUILD_BENCH=OFF -DTALLOWIN_FUZZ=ON >/dev/null
    cmake --build "$FUZZ_DIR" --target FuzzTokenizer FuzzParser FuzzFilter FuzzValueTexts
    ctest --test-dir "$FUZZ_DIR" --output-on-failure --timeout 300 -R 'Replay$'
fi
