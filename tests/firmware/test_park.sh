#!/usr/bin/env bash
# PARKCON.COM and PARKSCR.COM on real firmware (QEMU with SeaBIOS, Bochs
# with its BIOS, both VGA colour) print the same bytes, end with the same
# status and leave the same text page as the Linux park_console and
# park_screen with the matching --firmware profile, the same fixed disks and
# the same key.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

fw_require qemu bochs
need_dos PARKCON.COM PARKSCR.COM
need_linux park_console park_screen

# Disks of each set, the first is 80h; "none": a machine without any. Above
# 1024 cylinders both BIOSes translate the geometry.
disk_sets=(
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
# The DOS program and the Linux one | the disks | the keys, as printf bytes
# (raw console codes: \0; is F1) | the cursor at the start ("-": top left;
# an "@" then shows where the program left it).
cases=()
for disks in "${disk_sets[@]}"; do
    cases+=("PARKCON.COM park_console|$disks||-" "PARKSCR.COM park_screen|$disks|x|-")
done
cases+=(
    "PARKSCR.COM park_screen|615:4:17 820:6:26|\\033|-"
    "PARKSCR.COM park_screen|615:4:17 820:6:26|\\r|16:22"
    "PARKSCR.COM park_screen|306:4:17|\\0;|12:30"
)

failures=0
for peer in qemu bochs; do
    for spec in "${cases[@]}"; do
        IFS='|' read -r programs disks keys start <<<"$spec"
        read -r dos_program linux_program <<<"$programs"
        fw_init
        fw_program "$DOS_BIN/$dos_program"
        fw_keys "$keys"
        [[ $start == - ]] || fw_cursor "$start"
        options=(--display vga)
        fw_disks "$disks" options
        fw_run "$peer"
        fw_compare "$peer" "$peer $dos_program [$disks] keys '$keys' start $start" "$BIN/$linux_program" "${options[@]}" ||
            failures=$((failures + 1))
        fw_done
    done
done
((failures == 0))
