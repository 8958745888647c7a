#!/usr/bin/env bash
# TKDEMO.COM SERIAL on the 4.77 MHz 8088 through MAME's own 8250 on COM1:
# the serial card's port is a null modem carried over TCP to a test peer on
# 127.0.0.1 that sends the bytes and reads back the echo. At 2400, 9600 and
# 19200 bit/s the echo comes back complete and in order and the program ends
# with status 0. Above that the 8088 cannot keep up with the UART (an 8250
# without a FIFO): bytes are lost, and then the program must say so, with a
# shorter count and status 1; it never ends with status 0 on an echo that
# lost or reordered a byte.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

mame_require
need_tools python3
need_dos TKDEMO.COM

# One case: "bit/s bytes lossless|lossy".
serial_case() {
    local baud count kind status=0
    read -r baud count kind <<<"$1"
    local name="i8088 COM1 $baud bit/s, $count bytes"
    fw_init
    fw_program "$DOS_BIN/TKDEMO.COM"
    fw_tail " SERIAL 1 $baud $count"
    if ! fw_echo_peer "$count"; then
        echo "FAIL $name: the serial peer did not start" >&2
        return 1
    fi
    # At the real machine's speed: the program waits 3 s for each byte, which
    # unthrottled would be a fraction of a second of the peer's time.
    MAME_THROTTLE=1 FW_COM1=$FW_ECHO_PORT FW_COM1_BAUD=$baud FW_TIMEOUT=90 fw_run i8088
    local peer_status=0
    wait "$FW_ECHO_PID" || peer_status=$?
    local said
    said=$(tr -d '\r' <"$FW_STDOUT" | tail -n 1)
    if [[ -z $FW_STATUS ]]; then
        echo "FAIL $name: $FW_REPORT" >&2
        status=1
    elif [[ $FW_STATUS == 0 && ($peer_status != 0 || $said != "$count bytes echoed") ]]; then
        echo "FAIL $name: status 0, the program says '$said', the peer '$(cat "$FW_DIR/peer.txt")'" >&2
        status=1
    elif [[ $kind == lossless && $FW_STATUS != 0 ]]; then
        echo "FAIL $name: status $FW_STATUS, '$said'; the peer: $(cat "$FW_DIR/peer.txt")" >&2
        status=1
    elif [[ $FW_STATUS != 0 && ! $said =~ ^([0-9]+)\ bytes\ echoed$ ]] || ((FW_STATUS != 0 && BASH_REMATCH[1] >= count)); then
        echo "FAIL $name: status $FW_STATUS with '$said'" >&2
        status=1
    else
        echo "ok $name: status $FW_STATUS, '$said', the peer: $(cat "$FW_DIR/peer.txt"); $(mame_seconds) s emulated"
    fi
    fw_done
    return $status
}

mame_cases serial_case "2400 1000 lossless" "9600 3000 lossless" "19200 5000 lossless" "38400 1000 lossy" "115200 1000 lossy"
((failures == 0))
