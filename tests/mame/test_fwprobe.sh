#!/usr/bin/env bash
# The firmware probe on MAME's 8088 (CGA and MDA) and V20 (CGA) with the
# free XT BIOS and the XT-IDE option ROM, under the test boot loader, with
# the seek probes and two keys, against fwprobe on the emulated PC with
# --firmware xtbios, the same display and fixed disks: the lines are equal
# but for the differences listed in tools/probe/differences.txt.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
source "$HERE/../firmware/cases.sh"
source "$SRC/tools/probe/compare.sh"

mame_require
need_dos FWPROBE.COM
need_linux fwprobe

# One case: "peer display|disks".
probe_case() {
    local machine=${1%%|*} disks=${1#*|} peer options=() status=0
    read -r peer FW_DISPLAY <<<"$machine"
    fw_init
    fw_program "$DOS_BIN/FWPROBE.COM"
    fw_keys 'kx'
    fw_tail ' SEEK'
    fw_disks "$disks" options
    if ! fw_run "$peer"; then
        echo "FAIL $machine [$disks]: $FW_REPORT" >&2
        status=1
    else
        "$BIN/fwprobe" --headless --keys kx --firmware xtbios --display "$FW_DISPLAY" "${options[@]}" SEEK \
            >"$FW_DIR/linux.txt" 2>/dev/null
        probe_compare "mame-$peer-$FW_DISPLAY [$disks]" "$FW_STDOUT" "$FW_DIR/linux.txt" || status=1
    fi
    fw_done
    return $status
}

mame_machine_cases probe_case "${PROBE_DISK_SETS[@]}"
((failures == 0))
