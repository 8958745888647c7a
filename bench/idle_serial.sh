#!/usr/bin/env bash
# What a program costs the machine while it waits, and what a long serial
# session and a trace cost (an optimised build, no sanitizers):
#  - the demo's serial terminal on the terminal (tmux) with nothing connected
#    to COM1: its share of one core and the growth of its resident memory
#    over SECONDS_IDLE seconds (default 10);
#  - the peak resident memory of headless serial sessions: the echo of
#    BYTES bytes (default 60000) from a file at 115200 baud, and the wait of
#    `SERIAL 1 9600 5` with nothing connected and no keys;
#  - a run with 2.6 million firmware calls (400000 keys typed into the line
#    editor) without and with --trace.
# Goals: under 1% of a core and no growth while the terminal waits.
#
#   bench/idle_serial.sh [BIN_DIR]     default build/linux-release
set -euo pipefail
export LC_ALL=C.UTF-8
SRC=$(cd "$(dirname "$0")/.." && pwd)
BIN=${1:-${BIN:-$SRC/build/linux-release}}
SECONDS_IDLE=${SECONDS_IDLE:-10}
BYTES=${BYTES:-60000}
[[ -x $BIN/toolkit_demo ]] || { echo "no $BIN/toolkit_demo" >&2; exit 1; }
command -v tmux >/dev/null && [[ -x /usr/bin/time ]] || { echo "needs tmux and time" >&2; exit 1; }
tmp=$(mktemp -d)
T() { tmux -L "idle-serial-$$" -f /dev/null "$@"; }
cleanup() {
    T kill-server 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

wait_for() {  # text
    local deadline=$((SECONDS + 20))
    until T capture-pane -p | grep -qF -- "$1"; do
        [[ $SECONDS -lt $deadline ]] || { echo "timed out waiting for '$1'" >&2; exit 1; }
        sleep 0.05
    done
}
# CPU ticks (user + system) and resident KiB of a process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# Peak resident KiB of a command, its output thrown away.
peak_kib() {
    /usr/bin/time -f %M -o "$tmp/peak" "$@" </dev/null >/dev/null 2>&1 || true
    tail -n 1 "$tmp/peak"
}
seconds_of() {  # command...: wall-clock seconds, output thrown away
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 </dev/null || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo

# The serial terminal: the demo's menu, S, then nothing happens.
T new-session -d -x 80 -y 25 "env TERM=tmux-256color sh -c 'echo \$\$ >$tmp/pid; exec $BIN/toolkit_demo'; sh"
wait_for "Serial terminal"
T send-keys S
wait_for "COM1 terminal"
sleep 1  # past the start
pid=$(cat "$tmp/pid")
hz=$(getconf CLK_TCK)
ticks0=$(cpu_ticks "$pid")
rss0=$(rss_kib "$pid")
sleep "$SECONDS_IDLE"
ticks1=$(cpu_ticks "$pid")
rss1=$(rss_kib "$pid")
T send-keys Escape
sleep 0.3
T send-keys Escape
echo "Serial terminal waiting, nothing connected, $SECONDS_IDLE s:"
awk -v t=$((ticks1 - ticks0)) -v hz="$hz" -v s="$SECONDS_IDLE" \
    'BEGIN { printf "  CPU           %6.2f%% of a core\n", 100 * t / hz / s }'
echo "  resident      $rss0 KiB at the start, $rss1 KiB at the end ($((rss1 - rss0)) KiB)"
echo

# A long echo session from a file, and a wait with nothing connected.
python3 -c "import sys; sys.stdout.buffer.write(bytes(1 + i % 255 for i in range($BYTES)))" >"$tmp/in"
echo "Peak resident memory, headless:"
echo "  SERIAL 1 115200 $BYTES from a file: $(peak_kib "$BIN/toolkit_demo" --headless \
    --serial1 "file:$tmp/in,$tmp/out" SERIAL 1 115200 "$BYTES") KiB" \
    "($(($(wc -c <"$tmp/out") - 1)) bytes echoed)"
echo "  SERIAL 1 9600 5, nothing connected: $(peak_kib "$BIN/toolkit_demo" --headless SERIAL 1 9600 5) KiB"
echo

# The trace: 400000 keys into the line editor, each with its calls.
python3 -c 'import sys; sys.stdout.write("ab\b\b" * 100000 + "\r")' >"$tmp/keys"
plain=$(seconds_of sh -c "'$BIN/toolkit_demo' --headless EDIT 40 x <'$tmp/keys'")
traced=$(seconds_of sh -c "'$BIN/toolkit_demo' --headless --trace '$tmp/trace' EDIT 40 x <'$tmp/keys'")
echo "Line editor, 400000 keys: $plain s; with --trace $traced s ($(wc -l <"$tmp/trace") lines)"
