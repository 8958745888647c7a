#!/usr/bin/env bash
# The DOS runtime's arithmetic helpers against the host's instructions, in
# two tables: ARITH (multiply, divide, remainder and shifts of 16-, 32- and
# 64-bit integers: platform/dos/arith.S, arith64.S) and FLOATS (float and
# double: platform/dos/soft_float.cpp). Each .COM file in DOSBox and its
# Linux program print the same table, line for line, bit for bit.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

tables=(ARITH:arith FLOATS:floats)
for table in "${tables[@]}"; do
    need_dos "${table%%:*}.COM"
    need_linux "${table#*:}"
done

dosbox_init
for table in "${tables[@]}"; do
    dos_name=${table%%:*}
    dosbox_copy "$DOS_BIN/$dos_name.COM"
    dosbox_cmd "$dos_name.COM > $dos_name.TXT"
    dosbox_cmd_status "$dos_name.ST"
done
dosbox_run || true
for table in "${tables[@]}"; do
    dos_name=${table%%:*}
    status=$(dosbox_status "$dos_name.ST")
    dos=$DOSBOX_DIR/$dos_name.dos.txt
    tr -d '\r' <"$(dosbox_file "$dos_name.TXT")" >"$dos" 2>/dev/null || true
    linux=$DOSBOX_DIR/$dos_name.linux.txt
    "$BIN/${table#*:}" --headless >"$linux" </dev/null
    lines=$(wc -l <"$linux")
    if [[ $status != 0 ]]; then
        fail "$dos_name.COM ended with status $status"
    elif ! cmp -s "$dos" "$linux"; then
        fail "$dos_name: DOS (<) and the host (>) differ:"$'\n'"$(diff "$dos" "$linux" | head -20)"
    else
        echo "ok: $dos_name, $lines lines equal"
    fi
done
((failures == 0))
