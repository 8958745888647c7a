#!/bin/bash
# Longer fuzz runs: every target of the fuzz build (or those named), each
# until RUNS inputs or SECONDS, whichever comes first, starting from its seed
# corpus (and what earlier long runs added to it), at low priority, JOBS
# targets at a time in the order given. Reports per target the inputs run,
# the corpus reached and the findings; a finding (the input that failed)
# ends that target's run and is kept under the work folder.
# Usage: fuzz/run_long.sh [SECONDS] [RUNS] [JOBS] [TARGET...]
#        (default 300 s, 10000000 inputs, 4 at a time, every target)
# BUILD (default build/fuzz) names the fuzz build.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
runs=${2:-10000000}
jobs=${3:-4}
shift 3 2>/dev/null || shift $#
build=${BUILD:-$src/build/fuzz}
work=$build/long-runs
mkdir -p "$work"

source "$src/fuzz/lib.sh"
fuzz_targets "$build" "$@"

run_one() { fuzz_one "$build" "$work" "$1" -runs="$runs" -max_total_time="$seconds"; }

run_targets "$jobs" run_one

status=0
printf '%-14s %12s %10s %8s %9s\n' target inputs 'inputs/s' corpus findings
for name in "${names[@]}"; do
    log=$work/$name/log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    [ -n "$execs" ] || execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    findings=$(find "$work/$name/findings" -type f | wc -l)
    corpus=$(find "$work/$name/corpus" -type f | wc -l)
    printf '%-14s %12s %10s %8s %9s\n' "$name" "${execs:-?}" "${rate:-?}" "$corpus" "$findings"
    [ "$findings" -eq 0 ] || status=1
done
[ $status -eq 0 ] || echo "findings are in $work/<target>/findings; the log of each run in $work/<target>/log"
exit $status
