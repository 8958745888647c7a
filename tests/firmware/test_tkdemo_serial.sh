#!/usr/bin/env bash
# TKDEMO.COM SERIAL on QEMU's own 16550 UART: COM1 is carried over TCP to a
# test peer on 127.0.0.1 that sends the bytes and reads back the echo, which
# must come back complete and in order; the program says how many bytes it
# echoed and ends with status 0.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=${SRC:-$(cd "$HERE/../.." && pwd)}
DOS_BIN=${DOS_BIN:-$SRC/build/dos}
source "$HERE/lib.sh"

missing=$(fw_missing qemu)
[[ -z $missing ]] || { echo "SKIP: $missing"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
[[ -f $DOS_BIN/TKDEMO.COM ]] || { echo "SKIP: no $DOS_BIN/TKDEMO.COM: build the dos preset"; exit 77; }

failures=0
fail() { echo "FAIL $*" >&2; failures=$((failures + 1)); }

# baud, bytes sent
cases=("9600 3000" "115200 5000")
for spec in "${cases[@]}"; do
    read -r baud count <<<"$spec"
    fw_init
    fw_program "$DOS_BIN/TKDEMO.COM"
    fw_tail " SERIAL 1 $baud $count"
    python3 "$SRC/tests/dosbox/serial_peer.py" 0 "$count" "$FW_DIR/ready" 60 >"$FW_DIR/peer.txt" 2>&1 &
    peer=$!
    for _ in $(seq 100); do [[ -f $FW_DIR/ready ]] && break; sleep 0.1; done
    if [[ ! -f $FW_DIR/ready ]]; then
        fail "$baud baud: the serial peer did not start"
        kill "$peer" 2>/dev/null
        continue
    fi
    FW_COM1=tcp:127.0.0.1:$(cat "$FW_DIR/ready")
    FW_TIMEOUT=90 fw_run qemu || fail "$baud baud: $FW_REPORT"
    wait "$peer" || fail "$baud baud: peer: $(cat "$FW_DIR/peer.txt")"
    if [[ $FW_STATUS != 0 ]]; then
        fail "$baud baud: $FW_REPORT"
    # The loader records standard error with standard output: the line that
    # says how long each byte is awaited comes first, the result last.
    elif [[ $(tr -d '\r' <"$FW_STDOUT" | tail -n 1) != "$count bytes echoed" ]]; then
        fail "$baud baud: the program says '$(cat "$FW_STDOUT")'"
    else
        echo "ok $baud baud: $(cat "$FW_DIR/peer.txt")"
    fi
    fw_done
done
((failures == 0))
