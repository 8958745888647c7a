#!/usr/bin/env bash
# The test boot loader keeps its promises on MAME's 8088 (CGA and MDA) and
# V20 with the XT BIOS, from a 360 KB diskette and with its output in memory
# (MEMORY_OUT, read back by run.lua): the cases of tests/firmware's loader
# test, with the same report lines and standard output.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
source "$HERE/../firmware/cases.sh"

mame_require

# One case: "peer display|the loader's case".
loader_case() {
    local machine=${1%%|*} peer
    read -r peer FW_DISPLAY <<<"$machine"
    fw_loader_case "$peer" "${1#*|}" "$machine"
}
mame_machine_cases loader_case "${LOADER_CASES[@]}"
((failures == 0))
