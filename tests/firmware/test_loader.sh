#!/usr/bin/env bash
# The test boot loader keeps its promises on both firmwares: small .COM
# programs see the command tail and the keys in order, the exit status and
# standard output come out as written, standard error on the screen,
# vectors set are read back, the
# Ctrl-Break flag is kept, the drive calls find no drive, and a call
# the loader does not serve stops the run with a line that names it.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
source "$HERE/cases.sh"

fw_require qemu bochs

failures=0
for peer in qemu bochs; do
    for spec in "${LOADER_CASES[@]}"; do fw_loader_case "$peer" "$spec" || failures=$((failures + 1)); done
done
((failures == 0))
