#!/usr/bin/env bash
# The firmware probe (FWPROBE.COM in DOSBox, fwprobe on the emulated PC)
# prints the same calls and replies on the same machine: display kind and
# fixed disks. One difference is expected and stated: on a VGA, INT 10h
# AX=1A00h returns AL=1Ah and the display codes in BX; DOSBox also clears
# AH, where the emulated PC leaves it as a VGA BIOS does (only AL is
# defined). The emulated PC runs with --firmware dosbox, whose fixed-disk
# replies are DOSBox's (cylinder counts above 1024 taken modulo 1024).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=${SRC:-$(cd "$HERE/../.." && pwd)}
BIN=${BIN:-$SRC/build/linux}
DOS_BIN=${DOS_BIN:-$SRC/build/dos}
source "$HERE/lib.sh"

dosbox_need_com FWPROBE.COM
[[ -x $BIN/fwprobe ]] || { echo "no $BIN/fwprobe" >&2; exit 1; }

# DOSBox machine, emulated display, disks ("none": no fixed disk).
cases=(
    "svga_s3 vga 615:4:17 820:6:26"
    "svga_s3 vga 1024:16:63"
    "svga_s3 vga 2000:16:63 4096:16:63"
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
    options=(--display "$display")
    dosbox_disks "$disks" options
    dosbox_cmd 'FWPROBE.COM > OUT.TXT'
    dosbox_run
    "$BIN/fwprobe" --crlf "${options[@]}" >"$DOSBOX_DIR/linux.txt"
    # The stated difference: DOSBox's AH of the display combination reply.
    sed 's/^\(INT 10 AX=1A00 .* -> AX=\)001A /\11A1A /' "$(dosbox_file OUT.TXT)" >"$DOSBOX_DIR/dosbox.txt"
    if [[ $(grep -c '^INT ' "$DOSBOX_DIR/dosbox.txt") -lt 40 ]]; then
        echo "FAIL [$c]: FWPROBE.COM did not run through; DOSBox said:" >&2
        cat "$DOSBOX_DIR/dosbox.log" >&2
        failures=$((failures + 1))
    elif ! diff "$DOSBOX_DIR/dosbox.txt" "$DOSBOX_DIR/linux.txt" >"$DOSBOX_DIR/diff.txt"; then
        echo "FAIL [$c]: DOSBox (<) and the emulated PC (>) differ:" >&2
        cat "$DOSBOX_DIR/diff.txt" >&2
        failures=$((failures + 1))
    else
        echo "ok [$c]"
    fi
    dosbox_done
done
((failures == 0))
