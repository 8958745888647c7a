#!/usr/bin/env bash
# The DOS build's arithmetic on the processors it is for: ARITH.COM (the
# runtime's multiply, divide, remainder and shift helpers against the host's
# instructions), FLOATS.COM (its float and double arithmetic) and
# LOWDIFF.COM (the lowering's differential program) on MAME's 8088 and V20
# print the same lines as the Linux arith, floats and lower_diff and end
# with status 0.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

mame_require
need_dos ARITH.COM FLOATS.COM LOWDIFF.COM
need_linux arith floats lower_diff

scratch_dir work mame-programs
"$BIN/arith" --headless </dev/null >"$work/ARITH.txt"
"$BIN/floats" --headless </dev/null >"$work/FLOATS.txt"
"$BIN/lower_diff" >"$work/LOWDIFF.txt"

# One case: "peer program".
program_case() {
    local peer program
    read -r peer program <<<"$1"
    fw_init
    fw_program "$DOS_BIN/$program.COM"
    FW_TIMEOUT=120 MAME_SECONDS=300 fw_run "$peer"
    local status=0 lines
    lines=$(grep -c . "$work/$program.txt")
    if [[ $FW_STATUS != 0 ]]; then
        echo "FAIL $peer $program: $FW_REPORT" >&2
        status=1
    elif ! cmp -s <(tr -d '\r' <"$FW_STDOUT") "$work/$program.txt"; then
        echo "FAIL $peer $program: MAME (<) and Linux (>) differ:" >&2
        diff <(tr -d '\r' <"$FW_STDOUT") "$work/$program.txt" | head -20 >&2
        status=1
    else
        echo "ok $peer $program: $lines lines equal, $(mame_seconds) s emulated"
    fi
    fw_done
    return $status
}

cases=()
for peer in i8088 v20; do
    for program in ARITH FLOATS LOWDIFF; do cases+=("$peer $program"); done
done
mame_cases program_case "${cases[@]}"
((failures == 0))
