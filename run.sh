#!/usr/bin/env bash
# Installs what is missing, builds Tallowin (Release) and starts it.
# Usage: ./run.sh [database-file]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
source scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIN_BUILD_TESTS=OFF -DTALLOWIN_BUILD_BENCH=OFF >/dev/null
cmake --build build --target tallowin
exec build/src/app/tallowin "$@"
