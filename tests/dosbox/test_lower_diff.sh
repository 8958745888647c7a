#!/usr/bin/env bash
# LOWDIFF.COM in DOSBox prints the same bytes as the Linux lower_diff: the
# integer arithmetic of the DOS build's compiler route (8-, 16- and 32-bit,
# signed and unsigned, multiply, divide, shifts, comparisons, bytes, sign
# extension, structs, function pointers, switch, recursion, varargs, spills)
# agrees with the host compiler's.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

need_dos LOWDIFF.COM
need_linux lower_diff

dosbox_init
dosbox_copy "$DOS_BIN/LOWDIFF.COM"
dosbox_cmd 'LOWDIFF.COM > OUT.TXT'
dosbox_cmd_status STATUS.TXT
DOSBOX_TIMEOUT=120 dosbox_run
"$BIN/lower_diff" --crlf >"$DOSBOX_DIR/linux.txt"
out=$(dosbox_file OUT.TXT)
lines=$(tr -d '\r' <"$DOSBOX_DIR/linux.txt" | grep -c . || true)
if [[ ! -s $out ]]; then
    fail "LOWDIFF.COM wrote nothing; DOSBox said: $(cat "$DOSBOX_DIR/dosbox.log")"
elif [[ $(dosbox_status STATUS.TXT) != 0 ]]; then
    fail "LOWDIFF.COM ended with status $(dosbox_status STATUS.TXT)"
elif ! cmp -s "$out" "$DOSBOX_DIR/linux.txt"; then
    fail "DOSBox and Linux differ (DOSBox first), first lines that differ:"
    diff <(tr -d '\r' <"$out") <(tr -d '\r' <"$DOSBOX_DIR/linux.txt") | head -20 >&2 || true
else
    echo "ok: $lines result lines agree"
fi
dosbox_done
((failures == 0))
