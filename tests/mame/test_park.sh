#!/usr/bin/env bash
# PARKCON.COM and PARKSCR.COM on MAME's 8088 (CGA and MDA) and V20 (CGA)
# with the free XT BIOS and the XT-IDE option ROM, on the fixed-disk sets of
# the other firmware tests and on none, with several keys and cursor
# positions: the same bytes, exit status, text page and INT 13h calls as the
# Linux park_console and park_screen with --firmware xtbios, the same disks,
# display and keys.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
source "$HERE/../firmware/cases.sh"

mame_require
need_dos PARKCON.COM PARKSCR.COM
need_linux park_console park_screen

# One case: "peer display|programs|disks|keys|start".
park_case() {
    local machine programs disks keys start peer dos_program linux_program
    IFS='|' read -r machine programs disks keys start <<<"$1"
    read -r peer FW_DISPLAY <<<"$machine"
    read -r dos_program linux_program <<<"$programs"
    fw_init
    fw_program "$DOS_BIN/$dos_program"
    fw_keys "$keys"
    [[ $start == - ]] || fw_cursor "$start"
    local options=(--display "$FW_DISPLAY")
    fw_disks "$disks" options
    fw_run "$peer"
    fw_compare "$peer" "$machine $dos_program [$disks] keys '$keys' start $start" "$BIN/$linux_program" "${options[@]}"
    local status=$?
    fw_done
    return $status
}

mame_machine_cases park_case "${PARK_CASES[@]}"
((failures == 0))
