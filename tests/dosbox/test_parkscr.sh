#!/usr/bin/env bash
# PARKSCR.COM in DOSBox leaves the same text page, byte for byte, as the
# Linux park_screen on the emulated PC with the same display and fixed disks.
# The key comes from redirected standard input; VDUMP.COM then writes the
# page to a file. DOSBox starts each run with CLS: a blank page in 07h and
# the cursor at the top left, as the emulated PC boots. The emulated PC runs
# with --firmware dosbox: DOSBox refuses every seek, so each drive's line
# says it was not parked and the status is 1 (0 without fixed disks); that
# line stands out: light red (1Ch) on colour displays, bright and blinking
# (9Eh) on monochrome ones.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

need_dos PARKSCR.COM VDUMP.COM
need_linux park_screen

# machine= of DOSBox, --display of park_screen, the disks (first is 80h),
# the key typed (printf bytes; key script), the start position ("-": none).
cases=(
    "svga_s3 vga|615:4:17|x x|-"
    "svga_s3 vga|615:4:17 820:6:26|x x|-"
    "svga_s3 vga|none|x x|-"
    "svga_s3 vga|306:4:17|\\0; {F1}|12:30"
    "ega ega|615:4:17|x x|-"
    "ega ega|615:4:17 820:6:26|\\033 {Esc}|-"
    "cga cga|615:4:17|x x|-"
    "cga cga|615:4:17 820:6:26|\\r {Enter}|16:22"
    "hercules hercules|615:4:17|x x|-"
    "hercules hercules|615:4:17 820:6:26|x x|-"
)

# attribute DUMP ROW COLUMN: the attribute byte of a cell, two hex digits.
attribute() { od -An -tx1 -j $((2 * (80 * ($2 - 1) + $3 - 1) + 1)) -N1 "$1" | tr -d ' '; }
attribute_is() { [[ $(attribute "$1" "$2" "$3") == "$4" ]]; }

failures=0
for spec in "${cases[@]}"; do
    IFS='|' read -r kinds disks keys position <<<"$spec"
    read -r machine display <<<"$kinds"
    read -r dos_key linux_key <<<"$keys"
    name="$machine, disks $disks, key $linux_key, start $position"
    dosbox_init
    dosbox_machine "$machine"
    dosbox_copy "$DOS_BIN/PARKSCR.COM" "$DOS_BIN/VDUMP.COM"
    options=(--headless --display "$display" --keys "$linux_key" --screen-dump "$DOSBOX_DIR/linux.bin")
    dosbox_disks "$disks" options
    # Enough key bytes: at the end of its input DOS does not wait.
    dosbox_put KEYS.BIN "$dos_key$dos_key$dos_key"
    dosbox_cmd CLS
    if [[ $position != - ]]; then
        # The console's cursor escape puts the DOS prompt position inside
        # the window; after the program a marker is typed where the cursor
        # is, so the dump shows that the position came back.
        dosbox_put POS.TXT "\\033[${position%%:*};${position##*:}H"
        dosbox_put MARK.TXT '@'
        dosbox_cmd 'TYPE POS.TXT'
        options+=(--cursor "$position")
    fi
    dosbox_cmd 'PARKSCR.COM < KEYS.BIN'
    dosbox_cmd_status STATUS.TXT
    [[ $position != - ]] && dosbox_cmd 'TYPE MARK.TXT'
    dosbox_cmd 'VDUMP.COM > SCREEN.BIN'
    dosbox_run || true

    status=0
    "$BIN/park_screen" --crlf "${options[@]}" </dev/null >/dev/null || status=$?
    if [[ $position != - ]]; then
        row=${position%%:*} col=${position##*:}
        printf '@' | dd of="$DOSBOX_DIR/linux.bin" bs=1 seek=$((2 * (80 * (row - 1) + col - 1))) conv=notrunc status=none
    fi
    dump=$(dosbox_file SCREEN.BIN)
    want_status=1
    [[ $disks == none ]] && want_status=0
    dos_status=$(dosbox_status STATUS.TXT)
    if [[ $status != "$want_status" || $dos_status != "$want_status" ]]; then
        echo "FAIL [$name]: status: PARKSCR.COM $dos_status, park_screen $status, want $want_status" >&2
        failures=$((failures + 1))
    elif [[ ! -s $dump ]]; then
        echo "FAIL [$name]: no screen dump from DOSBox; it said:" >&2
        cat "$DOSBOX_DIR/dosbox.log" >&2
        failures=$((failures + 1))
    elif ! cmp -s "$dump" "$DOSBOX_DIR/linux.bin"; then
        echo "FAIL [$name]: DOSBox and the emulated PC differ (offset, DOSBox, emulated; octal):" >&2
        cmp -l "$dump" "$DOSBOX_DIR/linux.bin" | head -10 >&2 || true
        failures=$((failures + 1))
    elif [[ $disks != none ]] && ! attribute_is "$dump" 11 29 "$([[ $machine == hercules ]] && echo 9e || echo 1c)"; then
        echo "FAIL [$name]: the first drive's \"Not parked\" line (row 11, column 29) in attribute $(attribute "$dump" 11 29)" >&2
        failures=$((failures + 1))
    else
        echo "ok [$name]"
    fi
    dosbox_done
done
((failures == 0))
