#!/usr/bin/env bash
# park_screen in a real terminal (tmux), under several terminal types: the
# window's glyphs, texts and colours at their rows and columns, the cursor,
# a key typed, the final window left where it was drawn with the shell
# prompt below, and the terminal given back in its normal mode, also when a
# signal ends the key wait or the program crashes; a terminal of 80 x 24,
# one too small, and scripts that redirect standard input or output.
source "$SRC/tests/tmux/lib.sh"
prog="$BIN/park_screen"
top="┌$(printf '─%.0s' $(seq 39))┐"
bottom="└$(printf '─%.0s' $(seq 39))┘"

# The window while the program waits for its key, shown from screen row
# $2 on (7, also after the end: the frame stays where it was drawn).
check_window() {  # name first-row last-text
  local name=$1 r=$2
  expect_text "$name" "$top" "$r" 20
  local i
  for i in $(seq 1 9); do
    expect_text "$name: left border" "│" $((r + i)) 20
    expect_text "$name: right border" "│" $((r + i)) 60
  done
  expect_text "$name" "$bottom" $((r + 10)) 20
  expect_text "$name" " - FIXED DISK PARK UTILITY -" $((r + 1)) 25
  expect_text "$name" "Last track on drive No 1 is .. 614" $((r + 3)) 22
  expect_text "$name" "Parked at track 615" $((r + 4)) 29
  expect_text "$name" "Last track on drive No 2 is .. 819" $((r + 6)) 22
  expect_text "$name" "Parked at track 820" $((r + 7)) 29
  expect_text "$name" "$3" $((r + 9)) 22
}

# Colours as each terminal type shows them (screen and linux: 8 colours): the border in bright red, the
# title in bright white, "OFF" blinking, on the window background, which is
# palette index 1: dark green (remapped) while the program runs, blue again
# after it. On 256 colours the remapped green is xterm colour 22; on 8
# colours the nearest of the eight by hue, green, and bright is bold.
for term in tmux-256color xterm-256color screen linux; do
  if [ $term = linux ] || [ $term = screen ]; then
    border="fg=1 bg=2 bold=1" title="fg=7 bg=2 bold=1" after_bg="bg=4"
  else
    border="fg=9 bg=22 bold=0" title="fg=15 bg=22 bold=0" after_bg="bg=4"
  fi
  start $term "$prog"
  if ! wait_text "Hit any key for DOS, or SWITCH OFF" 16 22; then
    bad "$term: no prompt line at row 16, column 22"
    cat "$tmp/cap"
    continue
  fi
  check_window "$term running" 7 "Hit any key for DOS, or SWITCH OFF"
  expect_style "$term border" 7 20 "$border blink=0 reverse=0 underline=0"
  expect_style "$term title" 8 27 "$title blink=0 reverse=0 underline=0"
  style_at 16 53 | grep -q "blink=1" || bad "$term: OFF does not blink: $(style_at 16 53)"
  style_at 16 52 | grep -q "blink=0" || bad "$term: the blank before OFF blinks"
  cursor=$(T display -p '#{cursor_flag} #{cursor_y} #{cursor_x}')
  [ "$cursor" = "1 15 55" ] || bad "$term: cursor '$cursor', want shown at row 16, column 56"

  T send-keys x
  if ! wait_text "EXIT 0"; then
    bad "$term: the program did not end after a key"
    cat "$tmp/cap"
    continue
  fi
  read -r exit_row _ <<<"$(find_text "EXIT 0")"
  # The final frame where it was drawn; the shell goes on right below the
  # window (the blank rows below it are left to it).
  [ "$exit_row" = 18 ] || bad "$term: the shell goes on at row $exit_row, want 18"
  check_window "$term after the end" 7 "  OK, you have been returned to DOS"
  style_at $((exit_row - 9)) 30 | grep -q "$after_bg" || bad "$term: window not blue after the end: $(style_at $((exit_row - 9)) 30)"
  wait_text 'sh$' $((exit_row + 1)) 1 || bad "$term: no shell prompt below the window"
  normal_terminal "$term"
done

# A signal during the key wait ends the program with a message and status
# 128 + signal number; the terminal is given back and the window stays.
for case in "TERM 143" "INT 130" "HUP 129"; do
  read -r sig status <<<"$case"
  start tmux-256color "$prog"
  wait_text "Hit any key for DOS, or SWITCH OFF" 16 22 || { bad "SIG$sig: no window"; continue; }
  kill -"$sig" "$(program_pid)"
  wait_text "EXIT $status" || { bad "SIG$sig: no 'EXIT $status'"; cat "$tmp/cap"; continue; }
  [ -n "$(find_text "park_screen: ended by SIG$sig while waiting for a key")" ] || bad "SIG$sig: no message"
  [ -n "$(find_text "Hit any key for DOS, or SWITCH OFF")" ] || bad "SIG$sig: the window is gone"
  normal_terminal "SIG$sig"
done

# A crash: the handler restores the terminal from what it prepared in
# advance, then the signal ends the program as it would have.
for sig in SEGV ABRT BUS; do
  start tmux-256color "$prog"
  wait_text "Hit any key for DOS, or SWITCH OFF" 16 22 || { bad "SIG$sig: no window"; continue; }
  kill -"$sig" "$(program_pid)"
  wait_text "EXIT " || { bad "SIG$sig: the program did not end"; continue; }
  [ -n "$(find_text "EXIT 0")" ] && bad "SIG$sig: exit status 0"
  normal_terminal "SIG$sig"
done

# Ways out without a signal of their own: exit() from inside the program, a
# sanitizer's report (in a build without sanitizers the write goes unseen).
for fault in exit overflow; do
  start tmux-256color "$BIN/terminal_probe" $fault
  wait_text "FAULT AFTER A KEY" 1 1 || { bad "$fault: the probe did not start"; continue; }
  T send-keys x
  wait_text "EXIT " || { bad "$fault: the program did not end"; continue; }
  [ $fault = exit ] && [ -z "$(find_text "EXIT 5")" ] && bad "exit: status is not 5: $(grep EXIT "$tmp/plain")"
  normal_terminal "$fault"
done

# Keys all given by --keys: the program never waits, the terminal is never
# taken over; the final window is printed on the normal screen all the same.
start tmux-256color "$prog" --keys x
if wait_text "EXIT 0"; then
  read -r exit_row _ <<<"$(find_text "EXIT 0")"
  check_window "--keys" $((exit_row - 11)) "  OK, you have been returned to DOS"
  normal_terminal "--keys"
else
  bad "--keys: no 'EXIT 0'"
fi

# A program that only writes to standard output leaves the terminal alone:
# its lines go out as plain text, no screen is printed after them.
start tmux-256color "$BIN/park_console"
if wait_text "EXIT 0"; then
  expect_text "park_console" "Last track on drive No 1 is .. 614 - Parked at track 615" 2 1
  expect_text "park_console" "Last track on drive No 2 is .. 819 - Parked at track 820" 4 1
  expect_text "park_console" "EXIT 0" 5 1
  # Plain lines: no colours, no padding to 80 columns after the text.
  expect_style "park_console plain" 2 1 "fg=d bg=d bold=0 blink=0 reverse=0 underline=0"
  [ -z "$(awk -F'\t' '$1 == 2 && $2 > 57' "$tmp/cells")" ] || bad "park_console: row 2 is padded past its text"
  normal_terminal "park_console"
else
  bad "park_console: no 'EXIT 0'"
fi

# 80 x 24: the whole window (the blank row 25 is the one left out); a key
# ends the program, the window stays.
SIZE_Y=24 start tmux-256color "$prog"
if wait_text "Hit any key for DOS, or SWITCH OFF" 16 22; then
  check_window "80 x 24" 7 "Hit any key for DOS, or SWITCH OFF"
  T send-keys x
  wait_text "EXIT 0" || bad "80 x 24: the program did not end after a key"
  check_window "80 x 24 after the end" 7 "  OK, you have been returned to DOS"
  normal_terminal "80 x 24"
else
  bad "80 x 24: no window"
  cat "$tmp/plain"
fi

# Too small to show the screen: the notice; Ctrl-C or Esc ends the wait at
# once (status 130 as SIGINT, 123 for Esc; a message), the terminal given
# back.
for case in "C-c 130 Ctrl-C" "Escape 123 Esc"; do
  read -r key status name <<<"$case"
  SIZE_X=60 SIZE_Y=20 start tmux-256color "$prog"
  wait_text "or press Esc or Ctrl-C to end the program." || { bad "60 x 20 $name: no notice"; continue; }
  T send-keys "$key"
  wait_text "EXIT $status" || { bad "60 x 20 $name: no 'EXIT $status'"; cat "$tmp/plain"; continue; }
  [ -n "$(find_text "park_screen: ended by $name at the terminal-size notice")" ] || bad "60 x 20 $name: no message"
  normal_terminal "60 x 20 $name"
done

# Standard input or output redirected: the screen is still drawn on the
# terminal and the key comes from it; standard output carries only what the
# program writes there (park_screen: nothing).
for redirect in "</dev/null" ">$tmp/out"; do
  rm -f "$tmp/out"
  start tmux-256color "$prog" "$redirect"
  if wait_text "Hit any key for DOS, or SWITCH OFF" 16 22; then
    T send-keys x
    wait_text "EXIT 0" || bad "$redirect: the program did not end after a key"
    [ "$redirect" = "</dev/null" ] || [ ! -s "$tmp/out" ] || bad "$redirect: standard output: $(od -c "$tmp/out" | head -3)"
    normal_terminal "$redirect"
  else
    bad "$redirect: no window"
    cat "$tmp/plain"
  fi
done

# A script asks a question: the box on the terminal, y answers without
# Enter, the status is 0 and the capture empty (the status says yes).
cat >"$tmp/ask.sh" <<'SH'
ans=$("$1" YESNO "Park the heads")
st=$?
printf '%s' "$ans" | od -An -c | tr -s ' ' >"$2"
exit $st
SH
start tmux-256color sh "$tmp/ask.sh" "$BIN/toolkit_demo" "$tmp/answer"
if wait_text "Park the heads"; then
  [ -n "$(find_text "Y/N")" ] || bad "YESNO: no Y/N in the box"
  T send-keys y
  wait_text "EXIT 0" || { bad "YESNO: no 'EXIT 0'"; cat "$tmp/plain"; }
  [ ! -s "$tmp/answer" ] || bad "YESNO: the capture is '$(cat "$tmp/answer")', want nothing"
  normal_terminal "YESNO"
else
  bad "YESNO: no box"
  cat "$tmp/plain"
fi

exit $fail
