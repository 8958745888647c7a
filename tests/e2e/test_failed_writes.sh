#!/usr/bin/env bash
# Every output the tool writes is checked: each program, each output sent to
# a full device (/dev/full), ends with status 125 and one line on standard
# error that names the output and the reason; the same run to /dev/null
# ends as the program does.
set -u
source "$(dirname "$0")/../common.sh"
need_linux park_console park_screen toolkit_demo
font=/usr/share/consolefonts/default8x16.psf.gz
[ -r "$font" ] || { echo "SKIP: no console font $font (Debian package console-data)"; exit 77; }

# output | options, FILE standing for the device | words | message
rows=(
  "stdout|--help||standard output could not be written (No space left on device)"
  "stdout|--version||standard output could not be written (No space left on device)"
  "stdout||/?|standard output could not be written (No space left on device)"
  "file|--trace FILE||--trace /dev/full: not all written (No space left on device)"
  "file|--screen-dump FILE||--screen-dump /dev/full: not all written (No space left on device)"
  "file|--screen-text FILE||--screen-text /dev/full: not all written (No space left on device)"
  "file|--screenshot FILE||--screenshot /dev/full: "
)
# The keys that take each program to its end.
declare -A keys=([park_console]="" [park_screen]="x" [toolkit_demo]="{Esc}")
run() {  # program device output options words
  local program=$1 device=$2 output=$3 options=${4//FILE/$2} words=$5 out=/dev/null
  [ "$output" = stdout ] && out=$device
  # shellcheck disable=SC2086
  "$BIN/$program" --headless --keys "${keys[$program]}" $options $words >"$out" 2>"$tmp/err" </dev/null
}
scratch_dir tmp failed-writes
for program in park_console park_screen toolkit_demo; do
  for row in "${rows[@]}"; do
    IFS='|' read -r output options words message <<<"$row"
    run "$program" /dev/full "$output" "$options" "$words"
    status=$?
    lines=$(wc -l <"$tmp/err")
    if [ "$status" -ne 125 ] || [ "$lines" -ne 1 ] || ! grep -qF -- "$program: $message" "$tmp/err"; then
      fail "$program $options $words to /dev/full: status $status, message: $(cat "$tmp/err")"
    fi
    run "$program" /dev/null "$output" "$options" "$words"
    status=$?
    [ "$status" -ne 125 ] || fail "$program $options $words to /dev/null: status 125: $(cat "$tmp/err")"
  done
done

# What the demo sends on a serial line, to a full device.
"$BIN/toolkit_demo" --headless --serial1 file:/dev/null,/dev/full SERIAL 1 9600 0 >/dev/null 2>"$tmp/err" </dev/null
status=$?
grep -qF -- "--serial1 /dev/full: not all written (No space left on device)" "$tmp/err" && [ "$status" -eq 125 ] ||
  fail "toolkit_demo --serial1 file:/dev/null,/dev/full: status $status, message: $(cat "$tmp/err")"

[ "$failures" -eq 0 ] && echo "failed writes: ok"
exit "$((failures > 0))"
