#!/usr/bin/env bash
# The DOS runtime's arithmetic helpers (multiply, divide, remainder and
# shifts of 16- and 32-bit values, platform/dos/arith.S) against the host's
# instructions: ARITH.COM in DOSBox and the Linux program arith print the
# same table, line for line.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

need_dos ARITH.COM
need_linux arith

dosbox_init
dosbox_copy "$DOS_BIN/ARITH.COM"
dosbox_cmd 'ARITH.COM > TABLE.TXT'
dosbox_cmd_status STATUS.TXT
dosbox_run || true
status=$(dosbox_status STATUS.TXT)
dos=$DOSBOX_DIR/dos.txt
tr -d '\r' <"$(dosbox_file TABLE.TXT)" >"$dos" 2>/dev/null || true
linux=$DOSBOX_DIR/linux.txt
"$BIN/arith" --headless >"$linux" </dev/null
lines=$(wc -l <"$linux")
if [[ $status != 0 ]]; then
    fail "ARITH.COM ended with status $status"
elif ! cmp -s "$dos" "$linux"; then
    fail "DOS (<) and the host (>) differ:"$'\n'"$(diff "$dos" "$linux" | head -20)"
else
    echo "ok: $lines lines equal"
fi
((failures == 0))
