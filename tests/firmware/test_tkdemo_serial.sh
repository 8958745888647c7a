#!/usr/bin/env bash
# TKDEMO.COM SERIAL on the emulators' own 16550 UARTs (QEMU's and Bochs's):
# COM1 or COM2 is carried over TCP to a test peer on 127.0.0.1 that sends
# the bytes and reads back the echo, which must come back complete and in
# order; the program says how many bytes it echoed and ends with status 0.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

fw_require qemu bochs
need_tools python3
need_dos TKDEMO.COM


# emulator, port, bit/s, bytes sent
cases=(
    "qemu 1 9600 3000"
    "qemu 1 115200 5000"
    "qemu 2 115200 2000"
    "bochs 1 9600 3000"
    "bochs 1 115200 5000"
    "bochs 2 115200 2000"
)
for spec in "${cases[@]}"; do
    read -r peer com baud count <<<"$spec"
    name="$peer COM$com $baud bit/s"
    fw_init
    fw_program "$DOS_BIN/TKDEMO.COM"
    fw_tail " SERIAL $com $baud $count"
    if ! fw_echo_peer "$count"; then
        fail "$name: the serial peer did not start"
        continue
    fi
    printf -v "FW_TCP$com" '%s' "$FW_ECHO_PORT"
    FW_TIMEOUT=90 fw_run "$peer" || fail "$name: $FW_REPORT"
    wait "$FW_ECHO_PID" || fail "$name: peer: $(cat "$FW_DIR/peer.txt")"
    if [[ $FW_STATUS != 0 ]]; then
        fail "$name: $FW_REPORT"
    elif [[ $(tr -d '\r' <"$FW_STDOUT" | tail -n 1) != "$count bytes echoed" ]]; then
        fail "$name: the program says '$(cat "$FW_STDOUT")'"
    # Standard error goes to the screen, as DOS's console shows it: the line
    # that says how long each byte is awaited, with port, speed and count
    # (32-bit numbers) in it.
    elif ! grep -qxF "COM$com at $baud baud: each of $count bytes is awaited up to 3 seconds; Esc ends" \
        <<<"$(dump_rows "$FW_SCREEN")"; then
        fail "$name: the screen lacks the waiting line: $(dump_rows "$FW_SCREEN" | grep -m1 baud)"
    else
        echo "ok $name: $(cat "$FW_DIR/peer.txt")"
    fi
    fw_done
done
((failures == 0))
