#!/usr/bin/env bash
# The firmware probe (FWPROBE.COM in DOSBox, fwprobe on the emulated PC with
# the same display kind and fixed disks, and --firmware dosbox) gives the
# same lines, but for the differences listed in tools/probe/differences.txt
# (their reasons are in docs/testing.md), which must show where listed. Standard
# input holds the two keys the console calls read. Geometries stay at 1024
# cylinders or fewer (DOSBox takes more modulo 1024) and seek is not probed
# (DOSBox does not implement it).
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
source "$SRC/tools/probe/compare.sh"
need_dos FWPROBE.COM
need_linux fwprobe

# DOSBox machine, emulated display, disks ("none": no fixed disk).
cases=(
    "svga_s3 vga 615:4:17 820:6:26"
    "svga_s3 vga 1024:16:63"
    "svga_s3 vga none"
    "vgaonly vga 306:4:17 1024:16:63"
    "ega ega 615:4:17"
    "cga cga 820:6:26 306:4:17"
    "hercules hercules 615:4:17 820:6:26"
    "hercules mda none"
)

failures=0
for c in "${cases[@]}"; do
    read -r machine display disks <<<"$c"
    dosbox_init
    dosbox_machine "$machine"
    dosbox_copy "$DOS_BIN/FWPROBE.COM"
    dosbox_put KEYS.BIN 'kx'
    options=(--display "$display")
    dosbox_disks "$disks" options
    dosbox_cmd 'FWPROBE.COM < KEYS.BIN > OUT.TXT'
    dosbox_run
    "$BIN/fwprobe" --headless --crlf --keys kx "${options[@]}" >"$DOSBOX_DIR/linux.txt" 2>/dev/null
    if [[ $(grep -c '^PIC MASK' "$(dosbox_file OUT.TXT)" 2>/dev/null) != 1 ]]; then
        echo "FAIL [$c]: FWPROBE.COM did not run through; DOSBox said:" >&2
        cat "$DOSBOX_DIR/dosbox.log" >&2
        failures=$((failures + 1))
    elif ! probe_compare "dosbox-$machine-$display" "$(dosbox_file OUT.TXT)" "$DOSBOX_DIR/linux.txt"; then
        echo "FAIL [$c]" >&2
        failures=$((failures + 1))
    fi
    dosbox_done
done
((failures == 0))
