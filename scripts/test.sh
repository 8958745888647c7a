#!/usr/bin/env bash
# Builds everything (the DOS .COM programs and the Linux programs under the
# sanitizers), checks the sources (scripts/lint.sh: clang-format, clang-tidy)
# and runs every test: unit, end-to-end, DOSBox, tmux, firmware (QEMU, Bochs,
# MAME's 8088 and V20),
# DOS kernel, package and fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset dos -DPARKDISK_WERROR=ON >/dev/null
cmake --build --preset dos -j "$jobs"
cmake --preset linux -DPARKDISK_WERROR=ON >/dev/null
cmake --build --preset linux -j "$jobs"
if [ -f CMakePresets.json ] && grep -q '"name": "fuzz"' CMakePresets.json; then
  cmake --preset fuzz -DPARKDISK_WERROR=ON >/dev/null
  cmake --build --preset fuzz -j "$jobs"
fi

# ctest says that a test was skipped, not why: each script test that skips
# prints "SKIP: reason" (a tool or a fixture missing), kept in ctest's log.
show_skips() {
  local log=$1/Testing/Temporary/LastTest.log reasons
  [ -f "$log" ] || return 0
  reasons=$(awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
                 /^SKIP: / { print "  " name ": " substr($0, 7) }' "$log")
  [ -z "$reasons" ] || printf 'Why the tests were skipped:\n%s\n' "$reasons"
}

status=0
scripts/lint.sh "$jobs" || status=$?
ctest --preset linux -j "$jobs" || status=$?
show_skips build/linux
if [ -d build/fuzz ] && grep -q '"name": "fuzz"' CMakePresets.json; then
  ctest --preset fuzz -j "$jobs" || status=$?
fi
exit "$status"
