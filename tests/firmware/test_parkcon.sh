#!/usr/bin/env bash
# PARKCON.COM on real firmware (QEMU with SeaBIOS, Bochs with its BIOS)
# prints the same bytes, ends with the same status and leaves the same text
# page as the Linux park_console with the matching --firmware profile and
# the same fixed disks.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=${SRC:-$(cd "$HERE/../.." && pwd)}
BIN=${BIN:-$SRC/build/linux}
DOS_BIN=${DOS_BIN:-$SRC/build/dos}
source "$HERE/lib.sh"

missing=$(fw_missing qemu bochs)
[[ -z $missing ]] || { echo "SKIP: $missing"; exit 77; }
[[ -f $DOS_BIN/PARKCON.COM ]] || { echo "SKIP: no $DOS_BIN/PARKCON.COM: build the dos preset"; exit 77; }
[[ -x $BIN/park_console ]] || { echo "no $BIN/park_console" >&2; exit 1; }

# Disks of each case, the first is 80h; "none": a machine without any.
# Above 1024 cylinders both BIOSes translate the geometry.
cases=(
    "306:4:17"
    "615:4:17"
    "820:6:26"
    "1023:16:63"
    "1024:16:63"
    "4096:16:63"
    "615:4:17 820:6:26"
    "4096:16:63 306:4:17"
    "1024:16:63 1023:16:63"
    "none"
)

failures=0
for peer in qemu bochs; do
    for disks in "${cases[@]}"; do
        fw_init
        fw_program "$DOS_BIN/PARKCON.COM"
        options=()
        fw_disks "$disks" options
        fw_run "$peer"
        fw_compare "$peer" "$peer [$disks]" "$BIN/park_console" "${options[@]}" || failures=$((failures + 1))
        fw_done
    done
done
((failures == 0))
