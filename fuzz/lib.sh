# Sourced by fuzz/speed.sh and fuzz/run_long.sh: the targets to run and a
# runner that keeps a number of them going at once.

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
