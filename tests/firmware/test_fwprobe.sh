#!/usr/bin/env bash
# The firmware probe on real firmware (QEMU with SeaBIOS, Bochs with its
# BIOS) under the test boot loader, with the seek probes and two keys,
# against fwprobe on the emulated PC with the matching --firmware profile and
# the same fixed disks. The lines are equal but for the differences listed in
# tools/probe/differences.txt (the loader's DOS calls are its own, so only the
# firmware's lines carry information).
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
source "$HERE/cases.sh"
source "$SRC/tools/probe/compare.sh"
fw_require qemu bochs
need_dos FWPROBE.COM
need_linux fwprobe

failures=0
for peer in qemu bochs; do
    for disks in "${PROBE_DISK_SETS[@]}"; do
        fw_init
        fw_program "$DOS_BIN/FWPROBE.COM"
        fw_keys 'kx'
        fw_tail ' SEEK'
        options=()
        fw_disks "$disks" options
        if ! fw_run "$peer"; then
            echo "FAIL $peer [$disks]: $FW_REPORT" >&2
            failures=$((failures + 1))
        else
            "$BIN/fwprobe" --headless --keys kx --firmware "$(fw_profile "$peer")" "${options[@]}" SEEK \
                >"$FW_DIR/linux.txt" 2>/dev/null
            probe_compare "loader-$peer" "$FW_STDOUT" "$FW_DIR/linux.txt" || failures=$((failures + 1))
        fi
        fw_done
    done
done
((failures == 0))
