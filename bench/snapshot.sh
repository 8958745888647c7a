#!/usr/bin/env bash
# Reports what one save_screen + restore_screen pair costs on the Linux build
# (the emulated PC's far copies), beside a pair of calls of the C library's
# memcpy of 4096 bytes: in instructions, counted with valgrind's callgrind,
# and in nanoseconds by the wall clock (10^6 pairs, the best of five rounds:
# it also counts what instructions do not show, the memory a recorded
# firmware call writes for one); and the size of TKDEMO.COM (through
# bench/size.sh).
# Usage: bench/snapshot.sh [DOS build dir]   (default build/dos)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
DOS_BIN=${1:-$SRC/build/dos}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

command -v valgrind >/dev/null || { echo "valgrind is not installed (Debian package valgrind)" >&2; exit 1; }

# A plain optimised build of the code the pair runs, without sanitizers.
g++ -std=c++20 -O2 -g -I"$SRC" -o "$out/snapshot_pair" "$SRC/bench/snapshot_pair.cpp" \
    "$SRC/toolkit/snapshot.cpp" "$SRC/toolkit/colours.cpp" "$SRC/platform/screen.cpp" \
    "$SRC/platform/helpers.cpp" "$SRC"/platform/emu/*.cpp

count() {  # display: prints "snapshot memcpy" instruction counts
    (cd "$out" && valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.$1.%p" \
        ./snapshot_pair "$1" >/dev/null 2>"$out/valgrind.$1.log")
    local snapshot memcpy
    snapshot=$(grep -l 'snapshot pair' "$out"/cg."$1".* | xargs grep -h '^summary:' | awk '{print $2}')
    memcpy=$(grep -l 'memcpy pair' "$out"/cg."$1".* | xargs grep -h '^summary:' | awk '{print $2}')
    echo "$snapshot $memcpy"
}

echo "instructions for one pair (callgrind, Ir):"
for display in colour mono; do
    read -r snapshot memcpy < <(count "$display")
    printf '  %-6s save_screen + restore_screen: %8s    memcpy 4096 + memcpy 4096: %6s    ratio %s\n' \
        "$display" "$snapshot" "$memcpy" "$(awk -v a="$snapshot" -v b="$memcpy" 'BEGIN { printf "%.3f", a / b }')"
done

echo "nanoseconds for one pair (wall clock, 10^6 pairs, best of five rounds):"
for display in colour mono; do
    read -r snapshot memcpy < <("$out/snapshot_pair" "$display" clock)
    printf '  %-6s save_screen + restore_screen: %8s    memcpy 4096 + memcpy 4096: %6s    ratio %s\n' \
        "$display" "$snapshot" "$memcpy" "$(awk -v a="$snapshot" -v b="$memcpy" 'BEGIN { printf "%.3f", a / b }')"
done

if [[ -f $DOS_BIN/TKDEMO.COM ]]; then
    # The size table of every .COM file, cut to its heading and TKDEMO.
    "$SRC/bench/size.sh" "$DOS_BIN" | awk 'NR == 1 || /^TKDEMO/'
    "$SRC/bench/size.sh" --detail TKDEMO "$DOS_BIN" | sed -n '1,5p'
else
    echo "TKDEMO.COM: not built (cmake --preset dos && cmake --build --preset dos)"
fi
