#!/bin/bash
# Longer fuzz runs: every target of the fuzz build for SECONDS each (all at
# once, one process per target), starting from its seed corpus. Reports per
# target the executions run, the corpus reached and the findings; findings
# (the inputs that failed) are kept under the work folder.
# Usage: fuzz/run_long.sh [SECONDS] [BUILD_DIR]   (default 300, build/fuzz)
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
build=${2:-$src/build/fuzz}
work=$build/long-runs
mkdir -p "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}

targets=()
for t in "$build"/fuzz_*; do [ -x "$t" ] && [ -f "$t" ] && targets+=("$t"); done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build (cmake --build --preset fuzz)"; exit 2; }

for t in "${targets[@]}"; do
    name=$(basename "$t"); name=${name#fuzz_}
    mkdir -p "$work/$name/corpus" "$work/$name/findings"
    cp -rn "$src/fuzz/corpus/$name/." "$work/$name/corpus/" 2>/dev/null
    # -ignore_crashes with -fork keeps going after a finding and counts them all.
    "$t" -fork=1 -ignore_crashes=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/$name/findings/" "$work/$name/corpus" \
        >"$work/$name/log" 2>&1 &
done
wait

status=0
printf '%-14s %12s %8s %9s\n' target executions corpus findings
for t in "${targets[@]}"; do
    name=$(basename "$t"); name=${name#fuzz_}
    log=$work/$name/log
    execs=$(grep -oE '#[0-9]+' "$log" | tail -1 | tr -d '#')
    findings=$(find "$work/$name/findings" -type f | wc -l)
    corpus=$(find "$work/$name/corpus" -type f | wc -l)
    printf '%-14s %12s %8s %9s\n' "$name" "${execs:-?}" "$corpus" "$findings"
    [ "$findings" -eq 0 ] || status=1
done
[ $status -eq 0 ] || echo "findings are in $work/<target>/findings; the log of each run in $work/<target>/log"
exit $status
