#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted as .clang-format says.
# With --fix it reformats the files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ ${#files[@]} -eq 0 ] && exit 0
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/tallowin-format.$$; then
    head -40 /tmp/tallowin-format.$$
    rm -f /tmp/tallowin-format.$$
    echo "Formatting check failed: run scripts/check-format.sh --fix" >&2
    exit 1
fi
rm -f /tmp/tallowin-format.$$
