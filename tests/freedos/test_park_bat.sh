#!/usr/bin/env bash
# PARK.BAT under a real DOS kernel and shell: it says the machine may be
# switched off only when PARKCON.COM beside it (or on the PATH) ran and
# parked. Without the program the shell refuses the command and leaves the
# errorlevel as the program before it set it; after a 0 as after a 1 the
# batch file must say that nothing was parked, never the all-clear. Each
# case runs on a screen cleared by CLS, read back with VDUMP.COM.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
freedos_require
need_dos PARKCON.COM VDUMP.COM

ok_line='You may switch the machine off now.'
missing_line='PARKCON.COM was not found: nothing was parked.'
warn_line='WARNING: the heads are NOT parked. Do not move the machine.'
# Each case: folder (NONE holds PARK.BAT alone, WITH PARK.BAT and
# PARKCON.COM; PATH is the root with WITH on the PATH, as the FreeDOS
# package's BIN is) | errorlevel left by the program before | the line wanted.
cases=("NONE|0|$missing_line" "NONE|1|$warn_line" "WITH|0|$ok_line" "WITH|1|$ok_line" "PATH|0|$ok_line")
lines=("$ok_line" "$missing_line" "$warn_line")

freedos_init
mkdir -p "$FREEDOS_C/NONE" "$FREEDOS_C/WITH"
freedos_crlf <"$SRC/dist/PARK.BAT" >"$FREEDOS_C/NONE/PARK.BAT"
cp "$FREEDOS_C/NONE/PARK.BAT" "$FREEDOS_C/WITH/PARK.BAT"
cp "$DOS_BIN/PARKCON.COM" "$FREEDOS_C/WITH/"
freedos_copy "$DOS_BIN/VDUMP.COM"
# mov ax,4C00h+N / int 21h: a program that ends with errorlevel N.
freedos_put EXIT0.COM '\270\000\114\315\041'
freedos_put EXIT1.COM '\270\001\114\315\041'
for i in "${!cases[@]}"; do
    IFS='|' read -r folder level _ <<<"${cases[$i]}"
    if [[ $folder == PATH ]]; then
        freedos_cmd 'SET PATH=C:\WITH' CLS "C:\\EXIT$level.COM" 'CALL PARK' "C:\\VDUMP.COM > C:\\S$i.BIN" 'SET PATH='
    else
        freedos_cmd "CD \\$folder" CLS "C:\\EXIT$level.COM" 'CALL PARK.BAT' "C:\\VDUMP.COM > C:\\S$i.BIN" 'CD \'
    fi
done
freedos_run || fail "the batch file did not run to its end: $(cat "$FREEDOS_DIR/qemu.log")"

has() { grep -qF -- "$2" <(dump_rows "$1"); }
for i in "${!cases[@]}"; do
    IFS='|' read -r folder level want <<<"${cases[$i]}"
    screen=$(freedos_file "S$i.BIN") || { fail "[$folder after $level] no screen dump"; continue; }
    result=ok
    for line in "${lines[@]}"; do
        if [[ $line == "$want" ]]; then has "$screen" "$line" || result=bad; else ! has "$screen" "$line" || result=bad; fi
    done
    if [[ $result == ok ]]; then
        echo "ok [$folder after errorlevel $level] $want"
    else
        fail "[$folder after errorlevel $level] PARK.BAT does not say only '$want'; the screen:"
        dump_rows "$screen" >&2
    fi
done
((failures == 0))
