#!/usr/bin/env bash
# The DOS programs under a real DOS kernel and shell on SeaBIOS in QEMU, one
# batch file, each command on a screen cleared by CLS with its keys on
# redirected standard input. For each: standard output, the exit status
# (errorlevel, read back through IF ERRORLEVEL) and the text page VDUMP.COM
# dumps afterwards equal those of the Linux program run headless with
# --firmware seabios, the boot disk's geometry and the same keys; and the
# interrupt vectors 08h-24h and the interrupt controller's mask are after
# each program as they were before the first.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
freedos_require
need_dos PARKCON.COM PARKSCR.COM TKDEMO.COM VDUMP.COM VECPROBE.COM
need_linux park_console park_screen toolkit_demo

# Each case: keys (printf format) | Linux program | DOS program | arguments
# (double quotes around texts with blanks).
cases=(
    '|park_console|PARKCON.COM|'
    'xxx|park_screen|PARKSCR.COM|'
    'y|toolkit_demo|TKDEMO.COM|YESNO "Park the heads"'
    '\033|toolkit_demo|TKDEMO.COM|YESNO "Park the heads"'
    'Fred\r|toolkit_demo|TKDEMO.COM|PROMPT "Your name" 20'
    'Fr\033|toolkit_demo|TKDEMO.COM|PROMPT Code 5'
    '\000P\000P\r|toolkit_demo|TKDEMO.COM|MENU Files Open Browse Close'
    '\033|toolkit_demo|TKDEMO.COM|MENU Files Open Browse Close'
    'ab\033|toolkit_demo|TKDEMO.COM|ERROR "Problem with diskette drive - please check"'
)
machine=(--headless --crlf --firmware seabios --disk "$FREEDOS_GEOMETRY")

freedos_init
freedos_copy "$DOS_BIN"/{PARKCON,PARKSCR,TKDEMO,VDUMP,VECPROBE}.COM
freedos_cmd 'VECPROBE > V.TXT'
for i in "${!cases[@]}"; do
    IFS='|' read -r keys linux dos line <<<"${cases[$i]}"
    eval "args=($line)"
    # shellcheck disable=SC2059
    # toolkit_demo answers as TKDEMO.COM does, for a batch file.
    own=()
    [[ $linux == toolkit_demo ]] && own=(--dos-results)
    printf -- "$keys" | "$BIN/$linux" "${machine[@]}" "${own[@]}" --screen-dump "$FREEDOS_DIR/lin$i.bin" "${args[@]}" \
        >"$FREEDOS_DIR/lin$i.txt" 2>"$FREEDOS_DIR/lin$i.err"
    status[i]=$?
    # Enough key bytes: at the end of its input DOS does not wait.
    freedos_put "K$i.BIN" "$keys$keys$keys"
    freedos_cmd CLS "$dos $line < K$i.BIN > O$i.TXT"
    freedos_cmd_status "E$i.TXT" "${status[i]}"
    freedos_cmd "VDUMP.COM > D$i.BIN" "VECPROBE > V$i.TXT"
done
freedos_run || fail "the batch file did not run to its end: $(cat "$FREEDOS_DIR/qemu.log")"

vectors=$(freedos_file V.TXT) && [[ $(grep -c '^VEC ' "$vectors") == 29 ]] || fail "VECPROBE printed no vectors"
for i in "${!cases[@]}"; do
    name="'${cases[$i]}'"
    out=$(freedos_file "O$i.TXT") || { fail "$name: no output file"; continue; }
    cmp -s "$out" "$FREEDOS_DIR/lin$i.txt" ||
        fail "$name: output differs: DOS '$(od -An -c "$out" | tr -s ' \n' ' ')' Linux '$(od -An -c "$FREEDOS_DIR/lin$i.txt" | tr -s ' \n' ' ')'"
    [[ $(tr -d '\r\n' <"$(freedos_file "E$i.TXT")") == "${status[i]}" ]] ||
        fail "$name: exit status differs from the Linux program's ${status[i]}"
    cmp -s "$(freedos_file "D$i.BIN")" "$FREEDOS_DIR/lin$i.bin" || fail "$name: screen differs"
    cmp -s "$vectors" "$(freedos_file "V$i.TXT")" ||
        fail "$name: vectors or mask changed: $(diff "$vectors" "$(freedos_file "V$i.TXT")" | tr '\n' ' ')"
done
((failures == 0)) && echo "all ${#cases[@]} programs under DOS agree with the Linux ones"
((failures == 0))
