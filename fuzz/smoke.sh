#!/bin/bash
# Runs one fuzz target briefly over a copy of its seed corpus (the seeds in
# the repository stay as they are); passes when the target finds nothing.
# Usage: smoke.sh TARGET CORPUS_DIR [SECONDS]
set -euo pipefail
target=$1
corpus=$2
seconds=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
if [ -d "$corpus" ]; then cp -r "$corpus/." "$work/corpus/"; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
status=0
"$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || status=$?
grep -E '^(Done|stat::number_of_executed_units)' "$work/log" || true
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    tail -n 60 "$work/log"
    for f in "$work/artifacts"/*; do
        [ -e "$f" ] || continue
        echo "finding: $(basename "$f"): $(od -An -tx1 -v "$f" | tr -s ' \n' ' ' | cut -c1-400)"
    done
    exit 1
fi
