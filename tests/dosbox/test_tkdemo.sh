#!/usr/bin/env bash
# TKDEMO.COM in DOSBox, one toolkit call per command with its keys in a file
# on redirected standard input: its standard output, its exit status
# (errorlevel) and the screen VDUMP.COM dumps after it equal those of the
# Linux toolkit_demo run headless with the same keys as raw bytes on
# standard input. Each command starts on a screen cleared by CLS, as the
# emulated PC starts blank with the cursor at the top left.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

need_dos TKDEMO.COM VDUMP.COM
need_linux toolkit_demo

# Each case: keys (printf format) | the command line, as typed at the DOS
# prompt (double quotes around texts with blanks).
all_cases=(
    'y|YESNO "Park the heads"'
    'n|yesno "Park the heads"'
    '\033|YESNO "Park the heads"'
    '\000H|YESNO "Arrow"'
    'y|YESNO "A question of sixty-eight characters: this box runs from column one!"'
    'y|YESNO "A question of sixty-nine characters, one more than the box can hold!!"'
    'Fred\r|PROMPT "Your name" 20'
    'abcdef\r|PROMPT Code 5'
    'Fr\033|PROMPT "Your name" 20'
    '\bX\t|KEEP Name 20 old'
    'Leeds\r|PROMPTAT 1 "Your town" 24'
    'x\r|PROMPTAT 23 Where 10'
    'x|PROMPTAT 24 Where 10'
    'de f\r|EDIT 5 abc'
    '\000K\000S\000\037|EDIT 10 abc'
    'Q\000R\000MZ\r|FIELD 10 xyz'
    'ab\000P\033|ERROR Disk'
    '\000\033|ERROR "Problem with diskette drive - please check"'
    '\033|OPENERR C:\DATA\MISSING.TXT'
    '\033|READERR BROKEN.DAT'
    '|OPENERR 12345678901234567890123456789012345678901'
    '|FLASH Hello'
    '|NOTICE "Hello there"'
    '|TOPNOTICE "Near the top"'
    '|WAIT Parking'
    '|NOTICE ""'
    '|BACKDROP'
    '|BACKDROP 14 1 35'
    '|BOGUS'
    'xx\033\033\033\033yFred\r!\rLeeds\rx|'
)
# What a malformed command line and a refused call show (standard error is
# on the screen), and the usage. A run of its own: DOSBox takes an autoexec
# of at most 4 KiB.
fault_cases=(
    '|PROMPT Name'
    '|MENU T'
    'x|PROMPT Name -1'
    'x|PROMPT "Your name" 60'
    'x|PROMPTAT 30 Name 5'
    '|NOTICE "A message of fifty-nine characters, one more than box holds"'
    '|/?'
)
mono_cases=(
    '|NOTICE "Mono notice"'
    '|WAIT Parking'
    'Fred\r|PROMPT "Your name" 20'
    '\033|ERROR Disk'
)


# run_cases MACHINE DISPLAY CASE...: one DOSBox run for all the cases.
run_cases() {
    local machine=$1 display=$2
    shift 2
    local cases=("$@") i keys line status want
    dosbox_init
    dosbox_machine "$machine"
    dosbox_copy "$DOS_BIN/TKDEMO.COM" "$DOS_BIN/VDUMP.COM"
    for i in "${!cases[@]}"; do
        keys=${cases[i]%%|*}
        line=${cases[i]#*|}
        dosbox_put "K$i.BIN" "$keys"
        # The Linux run first: its status says which errorlevel to expect.
        eval "args=(${line//\\/\\\\})"
        printf -- "$keys" | "$BIN/toolkit_demo" --headless --crlf --dos-results --display "$display" \
            --screen-dump "$DOSBOX_DIR/d$i.bin" "${args[@]}" >"$DOSBOX_DIR/o$i.txt" 2>"$DOSBOX_DIR/e$i.txt"
        status=$?
        echo "$status" >"$DOSBOX_DIR/s$i"
        if ((status == 255)); then
            want="if errorlevel 255 echo zero> S$i.TXT"
        else
            want="if errorlevel $status if not errorlevel $((status + 1)) echo zero> S$i.TXT"
        fi
        dosbox_cmd "cls" "TKDEMO.COM $line < K$i.BIN > O$i.TXT" "$want" "VDUMP.COM > D$i.BIN"
    done
    dosbox_run || fail "$machine: DOSBox ended with status $?"
    for i in "${!cases[@]}"; do
        local name="$machine [${cases[i]#*|}]"
        status=$(cat "$DOSBOX_DIR/s$i")
        if ((status == 124 || status == 125)); then
            fail "$name: toolkit_demo ended with status $status: $(cat "$DOSBOX_DIR/e$i.txt")"
        elif ! cmp -s "$(dosbox_file "O$i.TXT")" "$DOSBOX_DIR/o$i.txt"; then
            fail "$name: standard output differs (DOSBox first):"
            diff <(od -An -c "$(dosbox_file "O$i.TXT")") <(od -An -c "$DOSBOX_DIR/o$i.txt") >&2
        elif ! dosbox_ok "S$i.TXT"; then
            fail "$name: TKDEMO.COM did not end with status $status"
        elif ! cmp -s "$(dosbox_file "D$i.BIN")" "$DOSBOX_DIR/d$i.bin"; then
            fail "$name: screen differs (offset, DOSBox, Linux):"
            cmp -l "$(dosbox_file "D$i.BIN")" "$DOSBOX_DIR/d$i.bin" | head -5 >&2
        else
            echo "ok $name: status $status"
        fi
    done
    dosbox_done
}

run_cases svga_s3 vga "${all_cases[@]}"
run_cases svga_s3 vga "${fault_cases[@]}"
run_cases hercules hercules "${mono_cases[@]}"
run_cases cga cga '|NOTICE "On a CGA"' '\033|ERROR Disk'
((failures == 0))
