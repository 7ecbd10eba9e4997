#!/usr/bin/env bash
# Fuzzes each harness of tests/fuzz for the given seconds (default 60) with clang's libFuzzer,
# starting from its seed corpus; findings are written to build-fuzz/findings/<harness>/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
BUILD_DIR="${TALLOWIN_FUZZ_BUILD_DIR:-build-fuzz}"
HARNESSES=(FuzzTokenizer FuzzParser FuzzFilter FuzzValueTexts)
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALLOWIN_BUILD_TESTS=OFF -DTALLOWIN_BUILD_BENCH=OFF -DTALLOWIN_FUZZ=ON >/dev/null
cmake --build "$BUILD_DIR" -j "${TALLOWIN_FUZZ_JOBS:-3}" --target "${HARNESSES[@]}"
for harness in "${HARNESSES[@]}"; do
    work="$BUILD_DIR/corpus/$harness"
    findings="$BUILD_DIR/findings/$harness"
    mkdir -p "$work" "$findings"
    echo "== $harness for ${SECONDS_EACH}s"
    "$BUILD_DIR/tests/fuzz/$harness" -max_total_time="$SECONDS_EACH" -max_len=8192 -timeout=10 \
        -artifact_prefix="$findings/" "$work" "tests/fuzz/corpus/$harness" 2>&1 | grep -E '^(#[0-9]+ +DONE|Done|==[0-9]+==ERROR|SUMMARY|artifact)' || true
    echo "findings: $(find "$findings" -type f | wc -l)"
done
