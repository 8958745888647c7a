#!/usr/bin/env bash
# TKDEMO.COM on real firmware (QEMU with SeaBIOS, Bochs with its BIOS and
# the LGPL VGA BIOS): each toolkit dialog, the menu and the whole session,
# driven by keys, print the same bytes, end with the same status and leave
# the same text page as the Linux toolkit_demo with the matching --firmware
# profile and the same keys.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

fw_require qemu bochs
need_dos TKDEMO.COM
need_linux toolkit_demo

# Keys (printf bytes) | the command tail, as typed at a DOS prompt.
cases=(
    'y|YESNO "Park the heads"'
    '\033|YESNO "Park the heads"'
    'y|YESNO "A question of sixty-nine characters, one more than the box can hold!!"'
    'Fred\r|PROMPT "Your name" 20'
    '\bX\t|KEEP Name 20 old'
    'x|PROMPTAT 24 Where 10'
    '\000K\000S\000\037|EDIT 10 abc'
    'ab\000P\033|ERROR Disk'
    '|FLASH Hello'
    '|NOTICE "Hello there"'
    '|TOPNOTICE "Near the top"'
    '|WAIT Parking'
    '|BACKDROP 14 1 35'
    'b|MENU Files Open Browse Close'
    'xx\033\033\033\033yFred\r!\rLeeds\rx|'
)

failures=0
for peer in qemu bochs; do
    for spec in "${cases[@]}"; do
        keys=${spec%%|*}
        line=${spec#*|}
        fw_init
        fw_program "$DOS_BIN/TKDEMO.COM"
        fw_keys "$keys"
        fw_tail "${line:+ $line}"
        fw_run "$peer"
        args=()
        eval "args=(${line//\\/\\\\})"
        fw_compare "$peer" "$peer [$line] keys '$keys'" "$BIN/toolkit_demo" --dos-results "${args[@]}" ||
            failures=$((failures + 1))
        fw_done
    done
done
((failures == 0))
