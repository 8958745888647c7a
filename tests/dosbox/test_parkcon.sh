#!/usr/bin/env bash
# PARKCON.COM in DOSBox prints the same bytes as the Linux park_console on
# the emulated PC with the same fixed disks and --firmware dosbox, and ends
# with the same status. DOSBox does not implement the seek (AH=FFh, carry
# set), so every drive is reported as not parked and the status is 1; with
# no fixed disk there is nothing to park and the status is 0. DOSBox takes
# cylinder counts above 1024 modulo 1024, and so does the dosbox profile.
# Not redirected, the lines are on the screen, in DOSBox as on the emulated
# PC with standard output a pipe: the text pages VDUMP.COM and --screen-dump
# write are equal.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

need_dos PARKCON.COM VDUMP.COM
need_linux park_console

# Disks of each case, first is drive 80h; "none" is a machine without any.
cases=(
    "615:4:17"
    "820:6:26"
    "1024:16:63"
    "306:4:17"
    "615:4:17 820:6:26"
    "1024:16:63 306:4:17"
    "306:4:17 306:4:17"
    "2000:16:63"
    "4096:16:63 615:4:17"
    "none"
)

failures=0
for disks in "${cases[@]}"; do
    dosbox_init
    dosbox_copy "$DOS_BIN/PARKCON.COM" "$DOS_BIN/VDUMP.COM"
    options=()
    dosbox_disks "$disks" options
    dosbox_cmd 'PARKCON.COM > OUT.TXT'
    dosbox_cmd_status STATUS.TXT
    dosbox_cmd cls 'PARKCON.COM' 'VDUMP.COM > SCREEN.BIN'
    dosbox_run
    status=0
    "$BIN/park_console" --crlf "${options[@]}" >"$DOSBOX_DIR/linux.txt" || status=$?
    "$BIN/park_console" --headless "${options[@]}" --screen-dump "$DOSBOX_DIR/linux.bin" </dev/null | cat >/dev/null || true
    dos_status=$(dosbox_status STATUS.TXT)
    # Every drive reported is not parked, with DOSBox's status byte.
    drives=$(tr -d '\r' <"$(dosbox_file OUT.TXT)" | grep -c '^Last track' || true)
    refused=$(tr -d '\r' <"$(dosbox_file OUT.TXT)" | grep -c ' - Not parked \.\. status FFh$' || true)
    want_status=1
    [[ $disks == none ]] && want_status=0
    if [[ ! -s $(dosbox_file OUT.TXT) ]]; then
        echo "FAIL [$disks]: PARKCON.COM wrote nothing; DOSBox said:" >&2
        cat "$DOSBOX_DIR/dosbox.log" >&2
        failures=$((failures + 1))
    elif [[ $dos_status != "$want_status" || $status != "$want_status" ]]; then
        echo "FAIL [$disks]: status: PARKCON.COM $dos_status, park_console $status, want $want_status" >&2
        failures=$((failures + 1))
    elif ((refused != drives)); then
        echo "FAIL [$disks]: $drives drives reported, $refused of them not parked with FFh" >&2
        failures=$((failures + 1))
    elif ! cmp -s "$(dosbox_file OUT.TXT)" "$DOSBOX_DIR/linux.txt"; then
        echo "FAIL [$disks]: DOSBox and the emulated PC differ (DOSBox first):" >&2
        diff <(od -An -c "$(dosbox_file OUT.TXT)") <(od -An -c "$DOSBOX_DIR/linux.txt") >&2 || true
        failures=$((failures + 1))
    elif ! cmp -s "$(dosbox_file SCREEN.BIN)" "$DOSBOX_DIR/linux.bin"; then
        echo "FAIL [$disks]: the screens differ (offset, DOSBox, emulated PC):" >&2
        cmp -l "$(dosbox_file SCREEN.BIN)" "$DOSBOX_DIR/linux.bin" | head -5 >&2 || true
        failures=$((failures + 1))
    else
        echo "ok [$disks]: $(tr -d '\r' <"$DOSBOX_DIR/linux.txt" | grep -c .) report lines, status $status"
    fi
    dosbox_done
done
((failures == 0))
