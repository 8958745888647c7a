#!/usr/bin/env bash
# TKDEMO.COM on real firmware (QEMU with SeaBIOS, Bochs with its BIOS and
# the LGPL VGA BIOS): each toolkit dialog, the menu and the whole session,
# driven by keys, print the same bytes, end with the same status and leave
# the same text page as the Linux toolkit_demo with the matching --firmware
# profile and the same keys.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
source "$HERE/cases.sh"

fw_require qemu bochs
need_dos TKDEMO.COM
need_linux toolkit_demo

failures=0
for peer in qemu bochs; do
    for spec in "${TKDEMO_CASES[@]}"; do
        keys=${spec%%|*}
        line=${spec#*|}
        fw_init
        fw_program "$DOS_BIN/TKDEMO.COM"
        fw_keys "$keys"
        fw_tail "${line:+ $line}"
        fw_run "$peer"
        args=()
        eval "args=(${line//\\/\\\\})"
        fw_compare "$peer" "$peer [$line] keys '$keys'" "$BIN/toolkit_demo" --dos-results "${args[@]}" ||
            failures=$((failures + 1))
        fw_done
    done
done
((failures == 0))
