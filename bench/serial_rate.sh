#!/usr/bin/env bash
# Reports the largest receive rate the serial driver sustains on the emulated
# PC without losing a byte while the demo's reader polls (an optimised build,
# no sanitizers), bytes coming as on a real line, so that past the limit the
# UART overruns or the ring fills; fails if a byte was lost without being
# counted. Then the size of TKDEMO.COM (through bench/size.sh).
# Usage: bench/serial_rate.sh [bytes per trial] [DOS build dir]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
COUNT=${1:-30000}
DOS_BIN=${2:-$SRC/build/dos}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

g++ -std=c++20 -O2 -I"$SRC" -o "$out/serial_rate" "$SRC/bench/serial_rate.cpp" "$SRC/demo/demo_serial.cpp" \
    "$SRC/services/serial.cpp" "$SRC/services/keyboard.cpp" "$SRC/toolkit/window.cpp" "$SRC/toolkit/colours.cpp" \
    "$SRC/toolkit/snapshot.cpp" "$SRC/toolkit/message_box.cpp" "$SRC/platform/screen.cpp" "$SRC/platform/helpers.cpp" "$SRC"/platform/emu/*.cpp
echo "Serial receive on the emulated PC, $COUNT bytes a trial:"
status=0
"$out/serial_rate" "$COUNT" || status=$?
echo
if [[ -f $DOS_BIN/TKDEMO.COM ]]; then
    "$SRC/bench/size.sh" "$DOS_BIN" | grep -E 'TKDEMO|program|file' || true
else
    echo "no $DOS_BIN/TKDEMO.COM: build the dos preset for its size"
fi
exit "$status"
