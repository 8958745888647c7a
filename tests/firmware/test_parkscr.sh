#!/usr/bin/env bash
# PARKSCR.COM on real firmware (QEMU with SeaBIOS, Bochs with its BIOS, both
# VGA colour) leaves the same text page, prints the same bytes and ends with
# the same status as the Linux park_screen with the matching --firmware
# profile, the same fixed disks and the same key.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=${SRC:-$(cd "$HERE/../.." && pwd)}
BIN=${BIN:-$SRC/build/linux}
DOS_BIN=${DOS_BIN:-$SRC/build/dos}
source "$HERE/lib.sh"

missing=$(fw_missing qemu bochs)
[[ -z $missing ]] || { echo "SKIP: $missing"; exit 77; }
[[ -f $DOS_BIN/PARKSCR.COM ]] || { echo "SKIP: no $DOS_BIN/PARKSCR.COM: build the dos preset"; exit 77; }
[[ -x $BIN/park_screen ]] || { echo "no $BIN/park_screen" >&2; exit 1; }

# The disks (the first is 80h; "none": no disk) | the key typed, as printf
# bytes (the raw console codes: \0; is F1).
cases=(
    "306:4:17|x"
    "615:4:17|x"
    "820:6:26|x"
    "1023:16:63|x"
    "1024:16:63|x"
    "4096:16:63|x"
    "615:4:17 820:6:26|x"
    "4096:16:63 306:4:17|x"
    "1024:16:63 1023:16:63|x"
    "none|x"
    "615:4:17 820:6:26|\\033"
    "615:4:17 820:6:26|\\r"
    "306:4:17|\\0;"
)

failures=0
for peer in qemu bochs; do
    for spec in "${cases[@]}"; do
        IFS='|' read -r disks keys <<<"$spec"
        fw_init
        fw_program "$DOS_BIN/PARKSCR.COM"
        fw_keys "$keys"
        options=(--display vga)
        fw_disks "$disks" options
        fw_run "$peer"
        fw_compare "$peer" "$peer [$disks] key $keys" "$BIN/park_screen" "${options[@]}" || failures=$((failures + 1))
        fw_done
    done
done
((failures == 0))
