#!/usr/bin/env bash
# PARKCON.COM in DOSBox prints the same bytes as the Linux park_console on
# the emulated PC with the same fixed disks, and ends with status 0.
# Geometries stay at 1024 cylinders or fewer: DOSBox takes larger counts
# modulo 1024, where real firmware (and the emulated PC) report 1023.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=${SRC:-$(cd "$HERE/../.." && pwd)}
BIN=${BIN:-$SRC/build/linux}
DOS_BIN=${DOS_BIN:-$SRC/build/dos}
source "$HERE/lib.sh"

[[ -f $DOS_BIN/PARKCON.COM ]] || { echo "no $DOS_BIN/PARKCON.COM: build the dos preset" >&2; exit 1; }
[[ -x $BIN/park_console ]] || { echo "no $BIN/park_console" >&2; exit 1; }

# Disks of each case, first is drive 80h; "none" is a machine without any.
cases=(
    "615:4:17"
    "820:6:26"
    "1024:16:63"
    "306:4:17"
    "615:4:17 820:6:26"
    "1024:16:63 306:4:17"
    "306:4:17 306:4:17"
    "none"
)

failures=0
for disks in "${cases[@]}"; do
    dosbox_init
    dosbox_copy "$DOS_BIN/PARKCON.COM"
    options=()
    dosbox_disks "$disks" options
    dosbox_cmd 'PARKCON.COM > OUT.TXT'
    dosbox_cmd_ok STATUS.TXT
    dosbox_run
    status=0
    "$BIN/park_console" --crlf "${options[@]}" >"$DOSBOX_DIR/linux.txt" || status=$?
    if ((status != 0)); then
        echo "FAIL [$disks]: park_console ended with status $status" >&2
        failures=$((failures + 1))
    elif [[ ! -s $(dosbox_file OUT.TXT) ]]; then
        echo "FAIL [$disks]: PARKCON.COM wrote nothing; DOSBox said:" >&2
        cat "$DOSBOX_DIR/dosbox.log" >&2
        failures=$((failures + 1))
    elif ! dosbox_ok STATUS.TXT; then
        echo "FAIL [$disks]: PARKCON.COM ended with a non-zero status" >&2
        failures=$((failures + 1))
    elif ! cmp -s "$(dosbox_file OUT.TXT)" "$DOSBOX_DIR/linux.txt"; then
        echo "FAIL [$disks]: DOSBox and the emulated PC differ (DOSBox first):" >&2
        diff <(od -An -c "$(dosbox_file OUT.TXT)") <(od -An -c "$DOSBOX_DIR/linux.txt") >&2 || true
        failures=$((failures + 1))
    else
        echo "ok [$disks]: $(tr -d '\r' <"$DOSBOX_DIR/linux.txt" | grep -c .) report lines"
    fi
    dosbox_done
done
((failures == 0))
