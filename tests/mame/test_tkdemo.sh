#!/usr/bin/env bash
# TKDEMO.COM on MAME's 8088 (CGA and MDA) and V20 (CGA) with the free XT
# BIOS: each toolkit dialog, the menu and the whole session, driven by keys,
# print the same bytes, end with the same status and leave the same text
# page as the Linux toolkit_demo with --firmware xtbios, the same display
# and keys.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
source "$HERE/../firmware/cases.sh"

mame_require
need_dos TKDEMO.COM
need_linux toolkit_demo

# One case: "peer display|keys|command tail".
tkdemo_case() {
    local machine=${1%%|*} rest=${1#*|} peer keys line args=()
    keys=${rest%%|*}
    line=${rest#*|}
    read -r peer FW_DISPLAY <<<"$machine"
    fw_init
    fw_program "$DOS_BIN/TKDEMO.COM"
    fw_keys "$keys"
    fw_tail "${line:+ $line}"
    fw_run "$peer"
    eval "args=(${line//\\/\\\\})"
    fw_compare "$peer" "$machine [$line] keys '$keys'" "$BIN/toolkit_demo" --dos-results --display "$FW_DISPLAY" "${args[@]}"
    local status=$?
    fw_done
    return $status
}

mame_machine_cases tkdemo_case "${TKDEMO_CASES[@]}"
((failures == 0))
