# Sourced by fuzz/speed.sh and fuzz/run_long.sh: the targets to run, one
# target's run and a runner that keeps a number of them going at once.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}

# fuzz_targets BUILD [NAME...]: sets names to the targets named, or to every
# fuzz_* program of BUILD; ends the script when there is none.
fuzz_targets() {
    local build=$1 t
    shift
    names=("$@")
    if [ ${#names[@]} -eq 0 ]; then
        for t in "$build"/fuzz_*; do [ -x "$t" ] && [ -f "$t" ] && names+=("$(basename "$t" | sed 's/^fuzz_//')"); done
    fi
    [ ${#names[@]} -gt 0 ] || { echo "no fuzz targets in $build (cmake --build --preset fuzz)"; exit 2; }
}

# run_targets JOBS FUNCTION: FUNCTION NAME for each of names, JOBS at a time,
# in the order given; returns when all have ended.
run_targets() {
    local jobs=$1 run=$2 running=0 name
    for name in "${names[@]}"; do
        "$run" "$name" &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
            wait -n
            running=$((running - 1))
        fi
    done
    wait
}

# fuzz_one BUILD WORK NAME [FLAG...]: runs fuzz_NAME of BUILD at low priority
# on WORK/NAME/corpus, which first gets the seeds it lacks from the caller's
# $src/fuzz/corpus/NAME, with the FLAGs beside the limits both scripts use;
# findings go to WORK/NAME/findings, libFuzzer's output to WORK/NAME/log,
# its exit status to WORK/NAME/status.
fuzz_one() {
    local build=$1 work=$2 name=$3
    shift 3
    mkdir -p "$work/$name/corpus" "$work/$name/findings"
    cp -rn "$src/fuzz/corpus/$name/." "$work/$name/corpus/" 2>/dev/null
    nice -n 19 "$build/fuzz_$name" "$@" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/$name/findings/" "$work/$name/corpus" >"$work/$name/log" 2>&1
    echo $? >"$work/$name/status"
}
