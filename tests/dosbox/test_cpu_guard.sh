#!/usr/bin/env bash
# The processor check that starts every .COM program: its instructions are
# 8086 ones, and on models of the 8086, 80286 and 386 FLAGS it sends the two
# older ones away with one line and a non-zero status, the 386 on. (The 386
# path itself runs in every DOSBox test.)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"

need_tools objdump python3
shopt -s nullglob
coms=("$DOS_BIN"/*.COM)
((${#coms[@]} > 0)) || skip "no .COM files in $DOS_BIN: build the dos preset"

failures=0
for com in "${coms[@]}"; do
    python3 "$HERE/cpu_guard.py" "${com%.COM}.elf" "$com" || failures=$((failures + 1))
done
((failures == 0))
