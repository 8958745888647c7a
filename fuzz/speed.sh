#!/bin/bash
# Inputs a second of each fuzz target: every target of the fuzz build (or
# those named) runs SECONDS from a copy of its seed corpus, at low priority,
# JOBS at a time; the table gives the inputs run and libFuzzer's average rate,
# and marks a rate below the goal of 2,000 inputs a second. A run that ends
# with a finding says so (its log is kept).
# Usage: fuzz/speed.sh [SECONDS] [JOBS] [TARGET...]   (default 20 s, 3 at a time, all)
# BUILD (default build/fuzz) names the fuzz build.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
jobs=${2:-3}
shift 2 2>/dev/null || shift $#
build=${BUILD:-$src/build/fuzz}
goal=2000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$src/fuzz/lib.sh"
fuzz_targets "$build" "$@"

run_one() { fuzz_one "$build" "$work" "$1" -seed=1 -max_total_time="$seconds"; }

run_targets "$jobs" run_one

status=0
printf '%-14s %12s %10s\n' target inputs 'inputs/s'
for name in "${names[@]}"; do
    log=$work/$name/log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    note=
    [ -n "$rate" ] && [ "$rate" -lt "$goal" ] && note="below $goal"
    if [ "$(cat "$work/$name/status")" != 0 ] || [ -n "$(ls -A "$work/$name/findings")" ]; then
        note="finding (log: $src/build/fuzz-speed-$name.log)"
        cp "$log" "$src/build/fuzz-speed-$name.log"
        status=1
    fi
    printf '%-14s %12s %10s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "$note"
done
exit $status
