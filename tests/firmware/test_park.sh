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
source "$HERE/cases.sh"

fw_require qemu bochs
need_dos PARKCON.COM PARKSCR.COM
need_linux park_console park_screen

failures=0
for peer in qemu bochs; do
    for spec in "${PARK_CASES[@]}"; do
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
