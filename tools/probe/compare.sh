# Line-by-line comparison of the firmware probe's output on a reference PC
# (DOSBox, a DOS kernel on real firmware, real firmware under the test boot
# loader) with fwprobe's on the emulated PC, through the list of kept
# differences in differences.txt. Source it, then:
#   probe_compare PEER PEER_FILE LINUX_FILE
# prints one line: the peer, the lines equal, each listed difference with the
# number of lines it covers; returns 1 (after the differing lines on standard
# error) when a line differs that no rule covers, or a rule the peer matches
# covers nothing.

PROBE_DIFFERENCES=${PROBE_DIFFERENCES:-$(dirname "${BASH_SOURCE[0]}")/differences.txt}

probe_compare() {
    local peer=$1 peer_file=$2 linux_file=$3 work key patterns expression n status=0 listed=()
    work=$(mktemp -d "${TMPDIR:-/tmp}/probe.XXXXXX")
    tr -d '\r' <"$peer_file" >"$work/peer"
    tr -d '\r' <"$linux_file" >"$work/linux"
    local equal
    equal=$(diff "$work/peer" "$work/linux" | grep -c '^>')
    equal=$(($(grep -c . "$work/linux") - equal))
    while IFS='|' read -r key patterns expression; do
        [[ -z $key || $key == \#* ]] && continue
        # shellcheck disable=SC2053
        [[ $peer == $patterns ]] || continue
        sed -E "$expression" "$work/peer" >"$work/next"
        n=$(diff "$work/peer" "$work/next" | grep -c '^<')
        if ((n == 0)); then
            echo "$peer: listed difference $key no longer seen" >&2
            status=1
        fi
        listed+=("$key ($n)")
        mv "$work/next" "$work/peer"
    done <"$PROBE_DIFFERENCES"
    if ! diff "$work/peer" "$work/linux" >"$work/diff"; then
        echo "$peer: the reference PC (<) and the emulated PC (>) differ:" >&2
        cat "$work/diff" >&2
        status=1
    fi
    n=$(grep -c . "$work/linux")
    echo "$peer: $equal of $n lines equal; listed: ${listed[*]:-none}"
    rm -rf -- "$work"
    return $status
}
