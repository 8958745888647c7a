#!/usr/bin/env bash
# toolkit_demo on the services of the emulated PC: the serial driver through
# --serial1/--serial2 (a TCP peer on 127.0.0.1, a file), and a DOS call on
# drive A: that meets the critical error --critical-error sets up.
set -u
prog="$BIN/toolkit_demo"
peer="$SRC/tests/dosbox/serial_peer.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }

# tcp COM BAUD COUNT: the peer sends, the program echoes, the peer checks.
tcp() {
  local com=$1 baud=$2 count=$3 port
  rm -f "$tmp/ready"
  python3 "$peer" 0 "$count" "$tmp/ready" 60 >"$tmp/peer" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do [ -f "$tmp/ready" ] && break; sleep 0.1; done
  port=$(cat "$tmp/ready") || { bad "peer did not start"; return; }
  timeout -k 5 90 "$prog" --headless --keys "" "--serial$com" "tcp:$port" SERIAL "$com" "$baud" "$count" \
    >"$tmp/out" 2>"$tmp/err"
  local status=$?
  wait "$pid" || bad "COM$com at $baud: $(cat "$tmp/peer")"
  [ "$status" -eq 0 ] || bad "COM$com at $baud: status $status $(cat "$tmp/err")"
  printf '%d bytes echoed\n' "$count" | cmp -s - "$tmp/out" || bad "COM$com at $baud: $(cat "$tmp/out")"
}
tcp 1 115200 3000
tcp 2 9600 500

# A file on the line: every byte (none of them 0) comes back after the
# program's ready mark.
python3 -c 'import sys; sys.stdout.buffer.write(bytes(1 + i % 255 for i in range(600)))' >"$tmp/in"
timeout -k 5 60 "$prog" --headless --keys "" --serial1 "file:$tmp/in,$tmp/sent" SERIAL 1 115200 600 >"$tmp/out" 2>&1 ||
  bad "file: status $? $(cat "$tmp/out")"
{ printf '>'; cat "$tmp/in"; } | cmp -s - "$tmp/sent" || bad "file: what was sent is not '>' and the input"

# A line that stays silent: the echo says on standard error how long it
# waits, gives up, and says how many came; Esc ends the wait at once.
: >"$tmp/empty"
for keys in "" "{Esc}"; do
  timeout -k 5 60 "$prog" --headless --keys "$keys" --serial2 "file:$tmp/empty" SERIAL 2 9600 10 >"$tmp/out" 2>"$tmp/err"
  [ $? -eq 1 ] || bad "silent line, keys '$keys': status"
  printf '0 bytes echoed\n' | cmp -s - "$tmp/out" || bad "silent line, keys '$keys': $(cat "$tmp/out")"
  grep -qx 'COM2 at 9600 baud: each of 10 bytes is awaited up to 3 seconds; Esc ends' "$tmp/err" ||
    bad "silent line, keys '$keys': stderr $(cat "$tmp/err")"
done

# Critical errors on drive A: the handler's box, Esc, the call fails (36h:
# AL = FFh); the screen is given back. The box's beep rings the terminal and
# stays off standard output, which a script reads.
crit() {  # name code keys want-stdout
  "$prog" --headless --critical-error "$2" --keys "$3" --screen-text "$tmp/text" CRITICAL >"$tmp/out" 2>"$tmp/err"
  [ $? -eq 0 ] || bad "$1: status $(cat "$tmp/err")"
  printf -- "$4" | cmp -s - "$tmp/out" || { bad "$1: stdout"; od -c "$tmp/out" | head -3; }
  [ -z "$(tr -d ' \n' <"$tmp/text")" ] || bad "$1: the screen was not given back"
}
crit "not ready" 02 "x{Esc}" 'AX=36ff CF=0 flag=1\n'
crit "write protected" 00 "{Esc}" 'AX=36ff CF=0 flag=1\n'
"$prog" --headless --critical-error 02 --keys "{Esc}" --screen-text "$tmp/text" CRITICAL >/dev/null 2>&1
"$prog" --headless --critical-error 02 --keys "" --screen-text "$tmp/text" CRITICAL >/dev/null 2>&1
grep -q "Problem with diskette drive - please check: - Hit Esc" "$tmp/text" ||
  bad "the waiting box is not the diskette message"
"$prog" --headless --critical-error 0C --keys "" --screen-text "$tmp/text" CRITICAL >/dev/null 2>&1
grep -q "Problem with printer - please check: - Hit Esc" "$tmp/text" || bad "the waiting box is not the printer message"

# The session without arguments: the menu reaches the dialogs, and what
# they answered is printed once the screen is back.
"$prog" --headless --keys "yytAbc{Enter}wxyz{Enter}{Up}{Enter}" --screen-text "$tmp/text" >"$tmp/out" 2>"$tmp/err" ||
  bad "session: status $(cat "$tmp/err")"
printf 'YESNO 89\nFIELD 13 AbcField text\nBLANK 13 XYZ\n' | cmp -s - "$tmp/out" || { bad "session: stdout"; od -c "$tmp/out" | head -4; }
[ -z "$(tr -d ' \n' <"$tmp/text")" ] || bad "session: the screen was not given back"

# Every text the session shows fits the toolkit's limits: each stands on
# the screen as its dialog waits for a key (the keys have run out), and a
# walk through every entry notes no refusal ("REFUSED text") in the answers.
while IFS='|' read -r keys text; do
  "$prog" --headless --critical-error 02 --keys "$keys" --screen-text "$tmp/text" >/dev/null 2>&1
  grep -qF "$text" "$tmp/text" || bad "session, keys '$keys': '$text' is not on the screen"
done <<'EOF2'
|Pick with the cursor keys and Enter, or the first letter; Esc ends
c|A DOS call on drive A: with no disk: a critical error
c|Problem with diskette drive - please check
c{Esc}|Free space on A: gave AX=36ff; critical error seen: 1
b|The backdrop: character 176, blue on grey - hit a key
n|A notice stays on the screen - hit a key
f|The flash notice came and went - hit a key
l|Edit the line; Enter, Esc, Tab, Up or Down ends
t|Edit the field in place; Enter ends
w|A line editor that starts empty; Enter ends
EOF2
walk="nxpxfxe{Esc}o{Esc}r{Esc}yyiFred{Enter}k{Enter}aLeeds{Enter}l{Enter}c{Esc}xs{Esc}bxt{Enter}w{Enter}q"
"$prog" --headless --critical-error 02 --keys "$walk" >"$tmp/out" 2>"$tmp/err" || bad "walk: status $? $(cat "$tmp/err")"
grep -q REFUSED "$tmp/out" && bad "walk: the toolkit refused a text: $(grep REFUSED "$tmp/out")"
grep -q '^CRITICAL 36ff handled$' "$tmp/out" || bad "walk: not every entry was reached: $(cat "$tmp/out")"

# Malformed options.
for o in "--serial1 tcp:0" "--serial1 tcp:x" "--serial2 udp:5" "--serial1 file:" "--critical-error 0D" "--critical-error zz"; do
  # shellcheck disable=SC2086
  "$prog" $o --headless --keys "" >/dev/null 2>"$tmp/err"
  [ $? -eq 125 ] || bad "$o: status"
  [ "$(wc -l <"$tmp/err")" -eq 1 ] || bad "$o: not one line of error"
done
# The serial terminal polls for Esc; once the keys have run out in a headless
# run nothing can end it, so the run ends as a key wait does: status 124 and
# a message, not a hang.
timeout -k 5 60 "$prog" --headless --keys "S" >/dev/null 2>"$tmp/err"
[ $? -eq 124 ] || bad "serial terminal without keys: status"
grep -q 'no keys are left' "$tmp/err" || bad "serial terminal without keys: $(cat "$tmp/err")"
exit $fail
