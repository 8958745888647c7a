#!/usr/bin/env bash
# --screenshot as a user runs it: the PNG of park_screen's final screen agrees
# with its screen dump cell by cell (frame, text, shadow); every program
# writes one; the documentation's pictures are up to date; a file that cannot be
# written or a missing font is refused before the program runs.
set -u
source "$(dirname "$0")/../common.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }
font=/usr/share/consolefonts/default8x16.psf.gz
if [ ! -r "$font" ]; then skip "no console font $font (Debian package console-data)"; fi
cells="$SRC/tests/e2e/screenshot_cells.py"

# park_screen on the VGA: the frame in light red (12), the title in white
# (15), the parked lines in yellow (14), the shadow black; and on the other
# colour displays, whose standard palette is the same.
for display in vga ega cga; do
  "$BIN/park_screen" --headless --display "$display" --keys x --screenshot "$tmp/p.png" \
    --screen-dump "$tmp/p.dump" >"$tmp/out" 2>"$tmp/err" </dev/null
  status=$?
  [ "$status" -eq 0 ] || bad "park_screen $display: status $status: $(cat "$tmp/err")"
  python3 "$cells" "$tmp/p.png" "$tmp/p.dump" 7:20:12 7:60:12 17:60:12 8:30:15 11:30:14 ||
    bad "park_screen $display: the picture differs from the screen dump"
done

# Every program writes one, also when it ends waiting for a key.
while read -r want_status program args; do
  rm -f "$tmp/s.png"
  # shellcheck disable=SC2086
  "$BIN/$program" --headless --screenshot "$tmp/s.png" --screen-dump "$tmp/s.dump" $args \
    >"$tmp/out" 2>"$tmp/err" </dev/null
  status=$?
  [ "$status" -eq "$want_status" ] || bad "$program $args: status $status, want $want_status"
  python3 "$cells" "$tmp/s.png" "$tmp/s.dump" || bad "$program $args: the picture differs from the screen dump"
done <<'TABLE'
0 park_console --disk 306:4:17
0 toolkit_demo --keys y YESNO Park
124 toolkit_demo --keys {Down}{Down}{Enter}
TABLE

# A picture that cannot be written at the end (a full disk): the run itself
# goes on, then the tool's failure status and a message.
if [ -w /dev/full ]; then
  "$BIN/park_console" --screenshot /dev/full >"$tmp/out" 2>"$tmp/err" </dev/null
  status=$?
  [ "$status" -eq 125 ] || bad "full disk: status $status, want 125"
  grep -q 'Parked at track' "$tmp/out" || bad "full disk: the program did not run"
  grep -qF -- '--screenshot /dev/full' "$tmp/err" || bad "full disk: message: $(cat "$tmp/err")"
fi

# The documentation's pictures are what scripts/screenshots.sh makes now.
if "$SRC/scripts/screenshots.sh" --bin "$BIN" "$tmp/images" >"$tmp/out" 2>"$tmp/err"; then
  for image in "$SRC"/docs/images/*.png; do
    python3 "$cells" --same "$image" "$tmp/images/$(basename "$image")" ||
      bad "$(basename "$image") is out of date: run scripts/screenshots.sh"
  done
else
  bad "scripts/screenshots.sh: $(cat "$tmp/err")"
fi

# Refused before the program runs: nothing on standard output, no picture, a
# message naming the file at fault.
while read -r what named args; do
  # shellcheck disable=SC2086
  "$BIN/park_console" $args >"$tmp/out" 2>"$tmp/err" </dev/null
  status=$?
  [ "$status" -eq 125 ] || bad "$what: status $status, want 125"
  [ -s "$tmp/out" ] && bad "$what: the program ran"
  [ -e "$tmp/f.png" ] && bad "$what: a picture was written"
  grep -qF -- "$named" "$tmp/err" || bad "$what: message does not name $named: $(cat "$tmp/err")"
done <<TABLE
unwritable $tmp/no/dir/s.png --screenshot $tmp/no/dir/s.png
directory $tmp --screenshot $tmp
no-font missing.psf.gz --screenshot $tmp/f.png --screenshot-font $tmp/missing.psf.gz
not-a-font screenshot_cells.py --screenshot $tmp/f.png --screenshot-font $cells
TABLE
exit $fail
