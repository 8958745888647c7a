#!/usr/bin/env bash
# toolkit_demo run headless as a batch file or a user runs it: one dialog per
# command with its keys, the exact standard output (result, edited text, the
# beeps as byte 7), the exit status, and the screen it leaves.
set -u
prog="$BIN/toolkit_demo"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }

# name keys expected-status expected-stdout (printf format) args...
# Keys are a --keys script; "-" types nothing. Standard output and status as
# the DOS program gives them (--crlf --dos-results).
check() {
  local name=$1 keys=$2 want_status=$3 want=$4
  shift 4
  local keyopt=(--keys "$keys")
  [ "$keys" = "-" ] && keyopt=(--keys "")
  "$prog" --headless --crlf --dos-results "${keyopt[@]}" --screen-dump "$tmp/dump" --screen-text "$tmp/text" "$@" \
    >"$tmp/out" 2>"$tmp/err" </dev/null
  local status=$?
  [ "$status" -eq "$want_status" ] || bad "$name: status $status, want $want_status $(cat "$tmp/err")"
  # shellcheck disable=SC2059
  printf -- "$want" >"$tmp/want"
  if ! cmp -s "$tmp/out" "$tmp/want"; then
    bad "$name: stdout differs"; od -c "$tmp/out" | head -5
  fi
}
blank_screen() {  # name: the dump is the screen the program found, all blank
  python3 -c 'import sys; sys.stdout.buffer.write(b" \x07" * 2000)' >"$tmp/blank"
  cmp -s "$tmp/dump" "$tmp/blank" || bad "$1: the screen was not put back"
}
row_is() {  # name row text: one row of the screen text, trailing blanks dropped
  local got
  got=$(sed -n "$2p" "$tmp/text" | sed 's/ *$//')
  [ "$got" = "$3" ] || bad "$1: row $2 is '$got', want '$3'"
}

# Yes/no: the key upper-cased is the result and the exit status.
check "yes" "y" 89 '89\r\n' YESNO "Park the heads"
blank_screen "yes"
check "no" "N" 78 '78\r\n' YESNO "Park the heads"
check "esc" "{Esc}" 27 '27\r\n' YESNO "Park the heads"
check "arrow" "{Up}" 0 '0\r\n' YESNO "Park the heads"
check "question too long" "y" 255 '-1\r\n' YESNO "$(printf 'q%.0s' $(seq 69))"
check "case of the command" "y" 89 '89\r\n' yesno "Park the heads"
# The options end at the command: a question that looks like an option is asked.
check "an option word after the command" "y" 89 '89\r\n' YESNO --help
check "-- ends the options" "{enter}" 13 '13\r\n--x\r\n' -- KEEP --x 5 --x

# Prompts: the ending key, then the text.
check "prompt" "Fred{Enter}" 13 '13\r\nFred\r\n' PROMPT "Your name" 20
blank_screen "prompt"
check "prompt esc keeps text" "Fr{Esc}" 27 '27\r\nFr\r\n' PROMPT "Your name" 20
check "prompt full" "abcdef{Enter}" 13 '\a13\r\nabcde\r\n' PROMPT "Code" 5
check "prompt too long" "x" 255 '-1\r\n' PROMPT "$(printf 'p%.0s' $(seq 60))" 9
check "keep" "{Backspace}X{Tab}" 9 '9\r\nolX\r\n' KEEP "Name" 20 old
check "prompt at" "{Down}" 80 '80\r\n\r\n' PROMPTAT 1 "Where" 10
check "prompt at off the screen" "x" 255 '-1\r\n' PROMPTAT 24 "Where" 10
check "edit" "de f{Enter}" 13 '\a\a13\r\nabcde\r\n' EDIT 5 abc
check "edit alt+s" "{Left}{Delete}{Alt+S}" 31 '31\r\nab\r\n' EDIT 10 abc
check "field" "Q{Enter}" 13 '13\r\nQxyz\r\n' FIELD 10 xyz

# Error boxes: every key but Esc is dropped; the box is gone afterwards.
check "error" "ab{Down}{Esc}" 31 '\a31\r\n' ERROR "Disk"
blank_screen "error"
check "error 0 27" "{0x00}{Esc}" 12 '\a12\r\n' ERROR "Problem with diskette drive - please check"
check "open error" "{Esc}" 19 '\a19\r\n' OPENERR "C:\\DATA.TXT"
check "open error, long name" "-" 255 '-1\r\n' OPENERR "$(printf 'f%.0s' $(seq 41))"
check "read error, far too long" "-" 255 '-1\r\n' READERR "$(printf 'f%.0s' $(seq 100))"
check "flash" "-" 35 '35\r\n' FLASH "Hello"
blank_screen "flash"

# Boxes that stay: the dump shows them.
check "notice" "-" 35 '35\r\n' NOTICE "Hello"
row_is "notice" 11 "                                  ┌────────┐"
row_is "notice" 12 "                                  │ Hello  │"
row_is "notice" 13 "                                  └────────┘"
check "top notice" "-" 35 '35\r\n' TOPNOTICE "Hello"
row_is "top notice" 3 "                                  │ Hello  │"
check "please wait" "-" 27 '27\r\n' WAIT "Parking"
row_is "please wait" 12 "                          │ Please wait - Parking  │"
check "notice too long" "-" 255 '-1\r\n' NOTICE "$(printf 'm%.0s' $(seq 59))"
check "backdrop" "-" 0 '0\r\n' BACKDROP
python3 - "$tmp/dump" <<'PY' || bad "backdrop: not character 176 in 71h everywhere"
import sys
d = open(sys.argv[1], "rb").read()
sys.exit(0 if d == bytes([176, 0x71]) * 2000 else 1)
PY

# Keys from standard input, raw bytes, when --keys is not given; standard
# output with Linux line ends.
printf 'Fred\r' | "$prog" --headless --dos-results PROMPT Name 20 >"$tmp/out" 2>"$tmp/err"
[ $? -eq 13 ] || bad "stdin keys: status"
printf '13\nFred\n' | cmp -s - "$tmp/out" || bad "stdin keys: stdout: $(od -c "$tmp/out" | head -3)"

# A refused call (-1) says on standard error which limit it broke; DOS
# shows standard error on the screen, so the line is on the screen's first
# row too, and nothing else is.
long() { printf "$1%.0s" $(seq "$2"); }
while IFS='|' read -r command text number reason; do
  args=("$command")
  case $command in
    PROMPTAT) args+=("$number" "$(long p "$text")" 5) ;;
    PROMPT|KEEP) args+=("$(long p "$text")" "$number") ;;
    *) args+=("$(long m "$text")") ;;
  esac
  "$prog" --headless --crlf --dos-results --keys "" --screen-text "$tmp/text" "${args[@]}" >"$tmp/out" 2>"$tmp/err"
  st=$?
  [ "$st" -eq 255 ] || bad "refused $command: status $st"
  [ "$(cat "$tmp/out")" = $'-1\r' ] || bad "refused $command: stdout '$(cat "$tmp/out")'"
  [ "$(tr -d '\r' <"$tmp/err")" = "TKDEMO: $command refused: $reason" ] ||
    bad "refused $command: standard error '$(cat "$tmp/err")', want 'TKDEMO: $command refused: $reason'"
  row_is "refused $command" 1 "TKDEMO: $command refused: $reason"
  row_is "refused $command" 2 ""
done <<'EOF'
YESNO|69||the question has 69 characters, more than 68
PROMPT|200|20|prompt 200 + width 20 = 220 characters, more than 68
PROMPT|4|65|prompt 4 + width 65 = 69 characters, more than 68
PROMPT|4|-1|the width is -1, below 0
KEEP|0|-1|the width is -1, below 0
PROMPTAT|5|30|top row 30 is outside 1 to 23
PROMPTAT|5|0|top row 0 is outside 1 to 23
NOTICE|59||the message has 59 characters, more than 58
ERROR|59||the message has 59 characters, more than 58
OPENERR|41||the message has 59 characters, more than 58
READERR|34||the message has 59 characters, more than 58
EOF

# Malformed command lines: what is wrong, then one line pointing at /?, on
# standard error (so that the fault stays on a DOS screen); status 255,
# nothing on standard output.
while IFS='|' read -r args fault; do
  # shellcheck disable=SC2086
  "$prog" --headless --dos-results --keys "" $args >"$tmp/out" 2>"$tmp/err"
  st=$?
  [ "$st" -eq 255 ] || bad "usage for '$args': status $st"
  [ -s "$tmp/out" ] && bad "usage for '$args': wrote to standard output"
  [ "$(cat "$tmp/err")" = "$fault"$'\nTKDEMO /? lists the commands and their arguments.' ] ||
    bad "usage for '$args': standard error '$(cat "$tmp/err")', want '$fault' and the line pointing at /?"
done <<'EOF'
BOGUS|TKDEMO: unknown command BOGUS
PROMPT Name|TKDEMO: PROMPT needs prompt width
PROMPT Name wide|TKDEMO: PROMPT: wide is not a number
PROMPTAT x Name 5|TKDEMO: PROMPTAT: x is not a number
MENU Title|TKDEMO: MENU needs title entry...
MENU T 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21|TKDEMO: MENU takes at most 20 entries
SERIAL 3 9600 10|TKDEMO: SERIAL: the port is 1 or 2
EOF

# The tool's own failures end with statuses no answer uses: a bad option
# (125) before anything runs, keys that run out in a headless run (124).
while read -r want keys args; do
  [ "$keys" = "-" ] && keys=""
  # shellcheck disable=SC2086
  "$prog" --headless --keys "$keys" $args >"$tmp/out" 2>"$tmp/err"
  st=$?
  [ "$st" -eq "$want" ] || bad "'$args': status $st, want $want: $(cat "$tmp/err")"
  [ "$(wc -l <"$tmp/err")" -eq 1 ] || bad "'$args': stderr should be one line: $(cat "$tmp/err")"
done <<'EOF'
125 x --bogus MENU T a b
124 {Down} MENU T a b
124 - YESNO Sure
EOF

# A menu of 20 entries (the most), the last one chosen.
check "menu of 20" "{End}{Enter}" 20 '20\r\n' MENU T a b c d e f g h i j k l m n o p q r s t

# The menu stands at row 3, column 5 when it fits there, else as far up and
# left as it must: its frame is whole on the screen as it waits for a key
# (the keys have run out: 124). Texts of 73 characters are refused.
menu_frame() {  # name top left bottom right args...
  local name=$1 top=$2 left=$3 bottom=$4 right=$5
  shift 5
  "$prog" --headless --keys "" --screen-text "$tmp/text" MENU "$@" >/dev/null 2>&1
  python3 - "$tmp/text" "$top" "$left" "$bottom" "$right" <<'PY' || bad "menu $name: no frame from $top:$left to $bottom:$right"
import sys
rows = open(sys.argv[1], encoding="utf-8").read().split("\n")
t, l, b, r = (int(v) for v in sys.argv[2:])
cell = lambda row, col: rows[row - 1][col - 1]
sys.exit(0 if (cell(t, l), cell(t, r), cell(b, l), cell(b, r)) == ("┌", "┐", "└", "┘") else 1)
PY
}
menu_frame "of 18" 3 5 25 13 T a b c d e f g h i j k l m n o p q r
menu_frame "of 19" 2 5 25 13 T a b c d e f g h i j k l m n o p q r s
menu_frame "of 20" 1 5 25 13 T a b c d e f g h i j k l m n o p q r s t
menu_frame "68 wide" 3 5 8 80 T "$(long w 68)"
menu_frame "69 wide" 3 4 8 80 T "$(long w 69)"
menu_frame "72 wide" 3 1 8 80 T "$(long w 72)"
menu_frame "72 wide title" 3 1 8 80 "$(long w 72)" a
"$prog" --headless --crlf --dos-results --keys "{Enter}" --screen-text "$tmp/text" MENU T "$(long w 73)" >"$tmp/out" 2>"$tmp/err"
st=$?
[ "$st" -eq 255 ] && [ "$(cat "$tmp/out")" = $'-1\r' ] || bad "menu 73 wide: status $st, stdout '$(cat "$tmp/out")'"
[ "$(tr -d '\r' <"$tmp/err")" = "TKDEMO: MENU refused: a text has 73 characters, more than the 72 that fit" ] ||
  bad "menu 73 wide: standard error '$(cat "$tmp/err")'"
row_is "menu 73 wide" 2 ""

# The tour: every dialog in turn, the screen put back at the end.
check "tour" "a{Up}{Esc}{Esc}{Esc}{Esc}yFred{Enter}!{Enter}Leeds{Enter}x" 0 \
  '\a\a\aYESNO 89\r\nPROMPT 13 Fred\r\nKEEP 13 Fred!\r\nPROMPTAT 13 Leeds\r\n' TOUR
blank_screen "tour"

# For a shell script (without --dos-results): status 0 for yes, Enter or a
# choice made, 1 for no or another key that ends a dialog, 255 for Esc, 2 for
# a refused call or a malformed command line; on standard output only what
# the script needs: the typed text, the chosen entry. Messages name the
# Linux program.
while IFS='|' read -r keys want_status want_out want_err args; do
  [ "$keys" = "-" ] && keys=""
  eval "argv=($args)"
  "$prog" --headless --keys "$keys" "${argv[@]}" >"$tmp/out" 2>"$tmp/err"
  st=$?
  [ "$st" -eq "$want_status" ] || bad "shell [$args] keys '$keys': status $st, want $want_status"
  # shellcheck disable=SC2059
  printf -- "$want_out" | cmp -s - "$tmp/out" || bad "shell [$args] keys '$keys': stdout '$(cat "$tmp/out")'"
  [ "$(head -1 "$tmp/err")" = "$want_err" ] || bad "shell [$args] keys '$keys': stderr '$(cat "$tmp/err")'"
done <<'EOF'
y|0|||YESNO "Park the heads"
n|1|||YESNO "Park the heads"
{Enter}|1|||YESNO "Park the heads"
{Esc}|255|||YESNO "Park the heads"
y|2||toolkit_demo: YESNO refused: the question has 69 characters, more than 68|YESNO qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq
Fred{Enter}|0|Fred\n||PROMPT "Your name" 20
Fr{Esc}|255|Fr\n||PROMPT "Your name" 20
{Backspace}X{Tab}|1|olX\n||KEEP Name 20 old
Q{Enter}|0|Qxyz\n||FIELD 10 xyz
{Down}{Enter}|0|Browse\n||MENU Files Open Browse Close
C|0|Close\n||MENU Files Open "Browse" Close
{Esc}|255|||MENU Files Open Browse Close
{Enter}|2||toolkit_demo: MENU refused: a text has 73 characters, more than the 72 that fit|MENU T wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
-|0|||NOTICE Hello
-|0|||FLASH Hello
{Esc}|0|||ERROR Disk
-|2||toolkit_demo: unknown command BOGUS|BOGUS
x|2||toolkit_demo: PROMPT refused: the width is -1, below 0|PROMPT Name -1
y|89|89\n||--dos-results YESNO "Park the heads"
EOF
# The help's example, as a script with set -e runs it.
cat >"$tmp/ask.sh" <<'EOF'
set -e
if "$1" --headless --keys y YESNO "Park the heads"; then echo parked; fi
name=$("$1" --headless --keys "Fred{Enter}" PROMPT "Your name" 20)
echo "name $name"
"$1" --headless --keys n YESNO "Go on" || echo "no: $?"
"$1" --headless --keys "{Esc}" YESNO "Go on"
echo "not reached"
EOF
bash "$tmp/ask.sh" "$prog" >"$tmp/out" 2>&1
st=$?
[ "$st" -eq 255 ] && [ "$(cat "$tmp/out")" = $'parked\nname Fred\nno: 1' ] ||
  bad "set -e script: status $st, output '$(cat "$tmp/out")'"

"$prog" --help >"$tmp/help" || bad "--help status"
grep -q 'YESNO' "$tmp/help" || bad "--help has no demo commands"
# The program's own usage and commands come before the machine options.
[ "$(head -1 "$tmp/help")" = "Usage: toolkit_demo [OPTION]... [COMMAND [ARGUMENT]...]" ] ||
  bad "--help starts with '$(head -1 "$tmp/help")'"
[ "$(grep -n '^Commands' "$tmp/help" | cut -d: -f1)" -lt "$(grep -n '^Machine options' "$tmp/help" | cut -d: -f1)" ] ||
  bad "--help: the commands do not come before the machine options"

[ "$fail" -eq 0 ] && echo "toolkit_demo end-to-end: ok"
exit "$fail"
