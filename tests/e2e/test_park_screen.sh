#!/usr/bin/env bash
# park_screen run headless as a user runs it: the screen dump it leaves, the
# firmware calls of its trace (palette, key wait, cursor), its exit status.
set -u
prog="$BIN/park_screen"
cells="$SRC/tests/e2e/park_screen_cells.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }

run() {  # name expected-status args...
  local name=$1 want_status=$2
  shift 2
  "$prog" --headless --screen-dump "$tmp/dump" --trace "$tmp/trace" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
  local status=$?
  [ "$status" -eq "$want_status" ] || bad "$name: status $status, want $want_status: $(cat "$tmp/err")"
  [ -s "$tmp/out" ] && bad "$name: wrote to standard output"
  return 0
}
same_dump() {  # name display drives
  python3 "$cells" "$2" "$3" end "$tmp/want" || { bad "$1: no expectation"; return; }
  if ! cmp -s "$tmp/dump" "$tmp/want"; then
    bad "$1: screen dump differs"
    cmp -l "$tmp/dump" "$tmp/want" | head -5
  fi
}
trace_has() {  # name line
  grep -qxF -- "$2" "$tmp/trace" || bad "$1: trace lacks: $2"
}
count() { grep -c -- "$1" "$tmp/trace"; }

# The window on every display, for two, one and no fixed disks.
while read -r display drives disks; do
  name="$display, $drives"
  # shellcheck disable=SC2086
  run "$name" 0 --display "$display" --keys x $disks
  same_dump "$name" "$display" "$drives"
  palette_calls=$(count '^INT 10 AX=10')
  case $display in
    vga)
      [ "$palette_calls" -eq 4 ] || bad "$name: $palette_calls palette calls"
      trace_has "$name" 'INT 10 AX=1010 BX=0001 CX=1000 DX=0000 SI=0000 DI=0000 -> AX=1010 BX=0001 CX=1000 DX=0000 SI=0000 DI=0000 CF=0'
      last=$(grep '^INT 10 AX=10' "$tmp/trace" | tail -1)
      [ "$last" = 'INT 10 AX=1010 BX=0001 CX=002A DX=0000 SI=0000 DI=0000 -> AX=1010 BX=0001 CX=002A DX=0000 SI=0000 DI=0000 CF=0' ] ||
        bad "$name: last palette call $last"
      ;;
    ega)
      [ "$palette_calls" -eq 2 ] || bad "$name: $palette_calls palette calls"
      trace_has "$name" 'INT 10 AX=1000 BX=1001 CX=0000 DX=0000 SI=0000 DI=0000 -> AX=1000 BX=1001 CX=0000 DX=0000 SI=0000 DI=0000 CF=0'
      last=$(grep '^INT 10 AX=10' "$tmp/trace" | tail -1)
      [ "$last" = 'INT 10 AX=1000 BX=0101 CX=0000 DX=0000 SI=0000 DI=0000 -> AX=1000 BX=0101 CX=0000 DX=0000 SI=0000 DI=0000 CF=0' ] ||
        bad "$name: last palette call $last"
      ;;
    *) [ "$palette_calls" -eq 0 ] || bad "$name: palette calls on a display without a palette" ;;
  esac
  # One key wait, answered with the x.
  [ "$(count '^INT 21 AX=07')" -eq 1 ] || bad "$name: key waits"
  trace_has "$name" 'INT 21 AX=0700 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 -> AX=0778 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 CF=0'
done <<'TABLE'
vga two
vga one --disk 306:4:17
vga none --no-disks
ega two
ega one --disk 306:4:17
cga two
cga one --disk 306:4:17
mda two
hercules one --disk 306:4:17
hercules two
TABLE

# A function key (0, then 59) ends the wait with its 0; the 59 stays unread.
run "F1" 0 --keys '{F1}'
same_dump "F1" vga two
[ "$(count '^INT 21 AX=07')" -eq 1 ] || bad "F1: key waits"
trace_has "F1" 'INT 21 AX=0700 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 -> AX=0700 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 CF=0'

# The key from standard input when no --keys are given.
printf 'q' | "$prog" --headless --screen-dump "$tmp/dump" >/dev/null 2>&1 || bad "stdin key: status"
same_dump "stdin key" vga two

# The text position at the end is the one at start, also inside the window.
for pos in 12:30 1:1 25:80 16:22; do
  run "cursor $pos" 0 --keys x --cursor "$pos"
  row=${pos%%:*} col=${pos##*:}
  dx=$(printf '%02X%02X' $((row - 1)) $((col - 1)))
  last=$(grep '^INT 10 AX=02' "$tmp/trace" | tail -1)
  [ "${last:0:38}" = "INT 10 AX=0200 BX=0000 CX=0000 DX=$dx" ] || bad "cursor $pos: last position call $last"
done

# Seeks refused: each drive's park line says so in its place, status 1.
run "seeks refused" 1 --keys x --firmware dosbox --screen-text "$tmp/text"
for line in 11 14; do
  got=$(sed -n "${line}p" "$tmp/text")
  [[ $got == *"│        Not parked .. status FFh       │"* ]] || bad "seeks refused: row $line: $got"
done

# No key at all: a clear message and status 124, the window drawn up to the prompt.
run "no keys" 124 --keys ''
grep -q 'key' "$tmp/err" || bad "no keys: message: $(cat "$tmp/err")"
python3 "$cells" vga two wait "$tmp/want"
cmp -s "$tmp/dump" "$tmp/want" || bad "no keys: the screen at the key wait differs"

[ "$fail" -eq 0 ] && echo "park_screen end-to-end: ok"
exit "$fail"
