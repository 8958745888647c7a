#!/usr/bin/env bash
# The firmware probe under a real DOS kernel on SeaBIOS in QEMU (FWPROBE.COM
# with the seek probes, two keys on redirected standard input) against
# fwprobe on the emulated PC with --firmware seabios, the boot disk's
# geometry and drive A: there but failing (the critical error this DOS
# raises for the empty diskette drive: general failure, 0Ch). The lines are
# equal but for the differences listed in tools/probe/differences.txt.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
source "$SRC/tools/probe/compare.sh"
freedos_require
need_dos FWPROBE.COM
need_linux fwprobe

freedos_init
freedos_copy "$DOS_BIN/FWPROBE.COM"
freedos_put KEYS.BIN 'kx'
freedos_cmd 'FWPROBE SEEK < KEYS.BIN > OUT.TXT'
freedos_run || { echo "FAIL: the batch file did not run to its end" >&2; exit 1; }
out=$(freedos_file OUT.TXT) || { echo "FAIL: FWPROBE.COM wrote nothing" >&2; exit 1; }
"$BIN/fwprobe" --headless --crlf --keys kx --firmware seabios --disk "$FREEDOS_GEOMETRY" --critical-error 0C SEEK \
    >"$FREEDOS_DIR/linux.txt" 2>/dev/null
probe_compare freedos "$out" "$FREEDOS_DIR/linux.txt"
