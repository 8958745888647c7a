#!/usr/bin/env bash
# VDUMP.COM writes the visible text page as 4000 bytes (character,
# attribute) from the segment of the video mode (B000h in mode 7), and
# changes no cell: two dumps in a row are equal.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

need_dos VDUMP.COM

# After cls and one echoed line: "VDUMP OK" in grey on black on row 1, then
# blanks; the cursor has moved to row 2, where the dumps are made.
expected() {
    printf 'V\007D\007U\007M\007P\007 \007O\007K\007'
    for ((i = 8; i < 2000; i++)); do printf ' \007'; done
}

failures=0
for machine in svga_s3 ega cga hercules; do
    dosbox_init
    dosbox_machine "$machine"
    dosbox_copy "$DOS_BIN/VDUMP.COM"
    dosbox_cmd cls 'echo VDUMP OK' 'VDUMP.COM > ONE.BIN' 'VDUMP.COM > TWO.BIN'
    dosbox_run
    if ! cmp -s <(expected) "$(dosbox_file ONE.BIN)"; then
        echo "FAIL [$machine]: the dump is not the screen (size $(stat -c %s "$(dosbox_file ONE.BIN)" 2>/dev/null || echo none)):" >&2
        od -An -tx1 "$(dosbox_file ONE.BIN)" 2>/dev/null | head -3 >&2
        failures=$((failures + 1))
    elif ! cmp -s "$(dosbox_file ONE.BIN)" "$(dosbox_file TWO.BIN)"; then
        echo "FAIL [$machine]: the second dump differs from the first" >&2
        failures=$((failures + 1))
    else
        echo "ok [$machine]"
    fi
    dosbox_done
done
((failures == 0))
