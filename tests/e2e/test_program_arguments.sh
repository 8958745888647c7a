#!/usr/bin/env bash
# The words after the options are the program's command tail, as on DOS:
# /? prints the usage and ends with status 0 without a disk or video call;
# any other word is refused by the park programs with one line and status 1,
# nothing sought.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

# program | words | status | start of the first line of standard output
cases=(
  "park_console|/?|0|Parks the heads of the fixed disks"
  "park_screen|/?|0|Parks the heads of the fixed disks"
  "toolkit_demo|/?|0|Shows the text-window toolkit"
  "park_console|/X|1|Invalid argument - /X"
  "park_screen|/X|1|Invalid argument - /X"
  "park_console|park now|1|Invalid argument - park"
)
for c in "${cases[@]}"; do
  IFS='|' read -r prog words want_status want_first <<<"$c"
  # shellcheck disable=SC2086
  "$BIN/$prog" --headless --crlf --keys "" --trace "$tmp/trace" $words >"$tmp/out" 2>"$tmp/err" </dev/null
  st=$?
  first=$(head -n 1 "$tmp/out" | tr -d '\r')
  if [ "$st" -ne "$want_status" ] || [ "${first#"$want_first"}" = "$first" ]; then
    echo "FAIL $prog $words: status $st (want $want_status), first line '$first'"; cat "$tmp/err"; fail=1
  fi
  # DOS lines (--crlf keeps them): CR LF ends, at most 79 columns (an 80th
  # would wrap on the screen), at most 23 lines (with the command line and
  # the prompt after it, the whole text stays on a 25-row screen).
  if [ "$words" = "/?" ] && ! python3 -c 'import sys
d = open(sys.argv[1], "rb").read()
lines = d.split(b"\r\n")[:-1]
sys.exit(0 if d.endswith(b"\r\n") and len(lines) <= 23 and all(len(l) <= 79 and b"\n" not in l for l in lines) else 1)' "$tmp/out"; then
    echo "FAIL $prog $words: more than 23 lines, a line without CR LF or longer than 79 columns"; fail=1
  fi
  if grep -q '^INT 1[03]' "$tmp/trace"; then
    echo "FAIL $prog $words: disk or video calls:"; grep '^INT 1[03]' "$tmp/trace" | head -3; fail=1
  fi
done

# -h is --help for each program, an option word as --help is.
for prog in park_console park_screen toolkit_demo; do
  "$BIN/$prog" --help >"$tmp/help" 2>&1
  "$BIN/$prog" -h >"$tmp/out" 2>"$tmp/err"
  st=$?
  [ "$st" -eq 0 ] && cmp -s "$tmp/help" "$tmp/out" || { echo "FAIL $prog -h: status $st, $(head -2 "$tmp/err")"; fail=1; }
done

# Without words the park goes ahead as before: the trace has the seek.
"$BIN/park_console" --trace "$tmp/trace" >"$tmp/out" </dev/null
grep -q '^INT 13 AX=0C' "$tmp/trace" || { echo "FAIL park_console without words: no seek"; fail=1; }

[ "$fail" -eq 0 ] && echo "program arguments: ok"
exit "$fail"
