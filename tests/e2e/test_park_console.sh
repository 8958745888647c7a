#!/usr/bin/env bash
# park_console as a user runs it: exact standard output bytes (the DOS
# program's CR LF with --crlf, LF without), exit status, machine options, the
# trace file, malformed options and outputs that cannot be written.
set -u
prog="$BIN/park_console"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
crlf=(--crlf)  # the DOS program's bytes; crlf=() for Linux line ends
check() {  # name expected-status expected-stdout-file args...
  local name=$1 want_status=$2 want=$3
  shift 3
  "$prog" "${crlf[@]}" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
  local status=$?
  if [ "$status" -ne "$want_status" ]; then echo "FAIL $name: status $status, want $want_status"; fail=1; fi
  if ! cmp -s "$tmp/out" "$want"; then
    echo "FAIL $name: stdout differs"; od -c "$tmp/out" | head -8; fail=1
  fi
}

printf '\r\nLast track on drive No 1 is .. 614 - Parked at track 615\r\n\r\nLast track on drive No 2 is .. 819 - Parked at track 820\r\n' >"$tmp/two"
printf '\r\nLast track on drive No 1 is .. 305 - Parked at track 306\r\n\r\nOnly one hard drive installed .. \r\n' >"$tmp/one"
printf '\r\nNo hard drive installed .. \r\n' >"$tmp/none"
printf '\r\nLast track on drive No 1 is .. 305 - Not parked .. status 80h\r\n\r\nOnly one hard drive installed .. \r\n' >"$tmp/one-error"
printf '\r\nLast track on drive No 1 is .. 614 - Not parked .. status 40h\r\n\r\nLast track on drive No 2 is .. 819 - Not parked .. status 40h\r\n' >"$tmp/two-error"
printf '\r\nLast track on drive No 1 is .. 614 - Not parked .. status FFh\r\n\r\nLast track on drive No 2 is .. 819 - Not parked .. status FFh\r\n' >"$tmp/dosbox"
printf '\r\nLast track on drive No 1 is .. 613 - Parked at track 614\r\n\r\nOnly one hard drive installed .. \r\n' >"$tmp/seabios"
printf '\r\nLast track on drive No 1 is .. 1023 - Parked at track 1023\r\n\r\nOnly one hard drive installed .. \r\n' >"$tmp/big"
: >"$tmp/empty"

# Status 0 when every drive found was parked, 1 when a seek failed.
check "default machine" 0 "$tmp/two"
crlf=()
tr -d '\r' <"$tmp/two" >"$tmp/two.lf"
check "LF line ends by default" 0 "$tmp/two.lf"
crlf=(--crlf)
check "one disk" 0 "$tmp/one" --disk 306:4:17
check "disk error" 1 "$tmp/one-error" --disk 306:4:17 --disk-error 80
check "seeks refused" 1 "$tmp/two-error" --disk-error 40
check "no disks" 0 "$tmp/none" --no-disks
check "no disks, disk error" 0 "$tmp/none" --no-disks --disk-error 40
check "firmware strict" 0 "$tmp/two" --firmware strict
check "firmware dosbox" 1 "$tmp/dosbox" --firmware dosbox
check "firmware dosbox, disk error" 1 "$tmp/two-error" --firmware dosbox --disk-error 40
check "firmware seabios" 0 "$tmp/seabios" --firmware seabios --disk 615:4:17
check "firmware bochs, translated" 0 "$tmp/big" --firmware bochs --disk 4096:16:63
sed 's/is \.\. 1023/is .. 1022/' "$tmp/big" >"$tmp/big-seabios"
check "firmware seabios, translated" 0 "$tmp/big-seabios" --firmware seabios --disk 4096:16:63
for bad in "--disk 0:4:17" "--disk 615:4" "--disk abc" "--frobnicate" "--firmware ami"; do
  # shellcheck disable=SC2086
  check "malformed $bad" 125 "$tmp/empty" $bad
  opt=${bad%% *}
  if [ "$(wc -l <"$tmp/err")" -ne 1 ] || ! grep -q -- "$bad" "$tmp/err"; then
    echo "FAIL malformed $bad: stderr should be one line naming it:"; cat "$tmp/err"; fail=1
  fi
  : "$opt"
done

# The trace: one line per interrupt, the first the parameters query of 80h.
"$prog" --disk 615:4:17 --trace "$tmp/trace" >/dev/null
first=$(grep '^INT 13' "$tmp/trace" | head -1)
want='INT 13 AX=0800 BX=0000 CX=0000 DX=0080 SI=0000 DI=0000 -> AX=0000 BX=0000 CX=6691 DX=0301 SI=0000 DI=0000 CF=0'
[ "$first" = "$want" ] || { echo "FAIL trace: $first"; fail=1; }
seek=$(grep '^INT 13 AX=0C' "$tmp/trace" | head -1)
[ "${seek:0:55}" = "INT 13 AX=0C00 BX=0000 CX=6780 DX=0380 SI=0000 DI=0000 " ] || { echo "FAIL seek trace: $seek"; fail=1; }

# The translated geometry of the real firmwares: 64 heads in the reply.
"$prog" --firmware bochs --disk 4096:16:63 --trace "$tmp/trace" >/dev/null
first=$(grep '^INT 13' "$tmp/trace" | head -1)
want='INT 13 AX=0800 BX=0000 CX=0000 DX=0080 SI=0000 DI=0000 -> AX=0000 BX=0000 CX=FFFF DX=3F01 SI=0000 DI=0000 CF=0'
[ "$first" = "$want" ] || { echo "FAIL bochs trace: $first"; fail=1; }
"$prog" --firmware seabios --disk 4096:16:63 --trace "$tmp/trace" >/dev/null
seek=$(grep '^INT 13 AX=0C' "$tmp/trace" | head -1)
want='INT 13 AX=0C00 BX=0000 CX=FFC0 DX=3F80 SI=0000 DI=0000 -> AX=0000 BX=0000 CX=FFC0 DX=3F80 SI=0000 DI=0000 CF=0'
[ "$seek" = "$want" ] || { echo "FAIL seabios seek trace: $seek"; fail=1; }

"$prog" --help >"$tmp/help" || { echo "FAIL --help status"; fail=1; }
# Help: the program's own usage first, then the machine options and the
# exit statuses.
[ "$(head -1 "$tmp/help")" = "Usage: park_console [OPTION]... [/?]" ] || { echo "FAIL --help: $(head -1 "$tmp/help")"; fail=1; }
for want in '--disk C:H:S' '--crlf' '^  124 ' '^  125 ' '^  128+N '; do
  grep -q -- "$want" "$tmp/help" || { echo "FAIL --help lacks $want"; fail=1; }
done
grep -q -- '--firmware NAME' "$tmp/help" || { echo "FAIL --help: --firmware"; fail=1; }
grep -q -- '1 when a seek' "$tmp/help" || { echo "FAIL --help: park status"; fail=1; }
version=$("$prog" --version)
[[ $version == "park_console "*"MIT licence"* ]] || { echo "FAIL --version: $version"; fail=1; }

# An output file that cannot be written is found before the program runs:
# status 125, nothing parked, nothing on standard output.
for opt in --screen-dump --screen-text --trace; do
  check "$opt unwritable" 125 "$tmp/empty" "$opt" "$tmp/no/such/dir/file"
  grep -q -- "$opt $tmp/no/such/dir/file" "$tmp/err" || { echo "FAIL $opt unwritable: $(cat "$tmp/err")"; fail=1; }
done

# The screen's text into the file that standard output writes: after the
# report, not over it.
"$prog" --screen-text /dev/stdout >"$tmp/both" </dev/null
{ tr -d '\r' <"$tmp/two"; yes '' | head -25 | sed 's/^/                                                                                /'; } >"$tmp/want"
cmp -s "$tmp/both" "$tmp/want" || { echo "FAIL --screen-text /dev/stdout > file: $(head -6 "$tmp/both")"; fail=1; }

# Standard output that cannot be written: a closed pipe, a full device.
# The program says so and ends with status 125 instead of dying silently.
for sink in pipe full; do
  if [ "$sink" = pipe ]; then
    # A pipe whose reading end is closed before the program starts.
    python3 -c 'import os, subprocess, sys
r, w = os.pipe(); os.close(r)
sys.exit(subprocess.call([sys.argv[1]], stdout=w, stderr=open(sys.argv[2], "w")))' "$prog" "$tmp/err"
    echo $? >"$tmp/st"
  else
    "$prog" >/dev/full 2>"$tmp/err"; echo $? >"$tmp/st"
  fi
  st=$(cat "$tmp/st")
  if [ "$st" -ne 125 ] || ! grep -q 'standard output could not be written' "$tmp/err"; then
    echo "FAIL closed output ($sink): status $st, stderr: $(cat "$tmp/err")"; fail=1
  fi
done

# DOS standard output is on the emulated screen too, as the teletype writes
# it (the cursor below the last line), so that dumps and screenshots show
# what a DOS user sees; not when it goes to a file or /dev/null, as DOS's
# > FILE and > NUL keep it off the screen. Headless, and with the screen on
# no terminal, alike.
for run in "pipe|--headless" "pipe|" "file|--headless" "null|--headless"; do
  IFS='|' read -r sink opt <<<"$run"
  rm -f "$tmp/shot.png"
  case $sink in
    pipe) "$prog" $opt --screen-dump "$tmp/d" --screen-text "$tmp/t" --screenshot "$tmp/shot.png" </dev/null | cat >"$tmp/out" ;;
    file) "$prog" $opt --screen-dump "$tmp/d" --screen-text "$tmp/t" --screenshot "$tmp/shot.png" </dev/null >"$tmp/out" ;;
    null) "$prog" $opt --screen-dump "$tmp/d" --screen-text "$tmp/t" --screenshot "$tmp/shot.png" </dev/null >/dev/null ;;
  esac
  name="screen of $sink $opt"
  [ -s "$tmp/shot.png" ] || { echo "FAIL $name: no screenshot"; fail=1; }
  if [ "$sink" = pipe ]; then
    cmp -s "$tmp/out" "$tmp/two.lf" || { echo "FAIL $name: standard output differs"; od -c "$tmp/out" | head -4; fail=1; }
    sed -n 2p "$tmp/t" | grep -q '^Last track on drive No 1 is .. 614 - Parked at track 615 *$' ||
      { echo "FAIL $name: row 2 is '$(sed -n 2p "$tmp/t")'"; fail=1; }
    sed -n 4p "$tmp/t" | grep -q '^Last track on drive No 2 is .. 819 - Parked at track 820 *$' ||
      { echo "FAIL $name: row 4 is '$(sed -n 4p "$tmp/t")'"; fail=1; }
    # The teletype's grey on black.
    [ "$(od -An -tx1 -j 161 -N 1 "$tmp/d" | tr -d ' ')" = 07 ] || { echo "FAIL $name: attribute"; fail=1; }
  else
    [ -z "$(tr -d ' \n' <"$tmp/t")" ] || { echo "FAIL $name: redirected output on the screen"; head -4 "$tmp/t"; fail=1; }
  fi
done

[ "$fail" -eq 0 ] && echo "park_console end-to-end: ok"
exit "$fail"
