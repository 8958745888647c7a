#!/usr/bin/env bash
# The emulated screen in a real terminal (tmux): the 16 colours on the 8
# backgrounds, blink, a palette index remapped while the program runs, the
# monochrome adapter's renditions, the cursor hidden by its shape, line
# drawing where the locale is not UTF-8, and a terminal smaller than 80 x 24.
# Light grey on black, the screen's usual colours, is drawn in the
# terminal's default colours (fg=d bg=d).
source "$SRC/tests/tmux/lib.sh"
probe="$BIN/terminal_probe"
ansi() { echo $((($1 & 10) | (($1 & 1) << 2) | (($1 & 4) >> 2))); }

for term in tmux-256color linux; do
  start $term "$probe" colours
  wait_text "WAITING" 20 1 || { bad "$term colours: no grid"; continue; }
  for b in $(seq 0 7); do
    for f in $(seq 0 15); do
      if [ $term = linux ]; then
        want="fg=$(ansi $((f & 7))) bg=$(ansi $b) bold=$((f >> 3))"
        [ "$b" = 0 ] && [ $((f & 7)) = 7 ] && want="fg=d bg=d bold=$((f >> 3))"
      else
        want="fg=$(ansi $f) bg=$(ansi $b) bold=0"
        [ "$b" = 0 ] && [ "$f" = 7 ] && want="fg=d bg=d bold=0"
      fi
      expect_style "$term colour $b/$f" $((1 + b)) $((1 + 2 * f)) "$want blink=0 reverse=0 underline=0"
    done
  done
  style_at 10 1 | grep -q "blink=1" || bad "$term: attribute 8Eh does not blink"
  # Palette index 1 remapped to bright red: the foreground of colour 1 and
  # the background of row 2 change; on 8 colours red is the nearest.
  T send-keys x
  wait_text "REMAPPED" 20 1 || { bad "$term: no remap"; continue; }
  red=196
  [ $term = linux ] && red=1
  style_at 1 3 | grep -q "^fg=$red bg=0 " || bad "$term: remapped foreground: $(style_at 1 3)"
  style_at 2 1 | grep -q "^fg=0 bg=$red " || bad "$term: remapped background: $(style_at 2 1)"
  style_at 1 5 | grep -q "^fg=2 bg=0 " || bad "$term: colour 2 changed with index 1: $(style_at 1 5)"
  T send-keys x
  wait_text "EXIT 0" || bad "$term colours: the program did not end"
  normal_terminal "$term colours"
done

# Monochrome: attributes as the monochrome adapter shows them.
start tmux-256color "$probe" --display mda colours
if wait_text "WAITING" 20 1; then
  expect_style "mda normal" 11 1 "fg=d bg=d bold=0 blink=0 reverse=0 underline=0"
  expect_style "mda bright" 12 1 "fg=d bg=d bold=1 blink=0 reverse=0 underline=0"
  expect_style "mda reverse" 13 1 "fg=d bg=d bold=0 blink=0 reverse=1 underline=0"
  expect_style "mda underline" 14 1 "fg=d bg=d bold=0 blink=0 reverse=0 underline=1"
  expect_style "mda invisible" 15 1 "fg=0 bg=0 bold=0 blink=0 reverse=0 underline=0"
  expect_style "mda blinking bright" 10 1 "fg=d bg=d bold=1 blink=1 reverse=0 underline=0"
  expect_style "mda colour 2 on 1" 2 5 "fg=d bg=d bold=0 blink=0 reverse=0 underline=0"
else
  bad "mda: no grid"
fi

# The cursor where the firmware has it, hidden when its shape hides it.
for case in "frame 1" "frame,hidden 0"; do
  read -r args flag <<<"$case"
  start tmux-256color "$probe" "${args//,/ }"
  wait_text "Hit any key for DOS, or SWITCH OFF" 16 22 || { bad "$args: no window"; continue; }
  cursor=$(T display -p '#{cursor_flag} #{cursor_y} #{cursor_x}')
  if [ "$flag" = 1 ]; then
    [ "$cursor" = "1 15 55" ] || bad "$args: cursor '$cursor', want shown at row 16, column 56"
  else
    [ "${cursor%% *}" = 0 ] || bad "$args: cursor shown: '$cursor'"
  fi
  T send-keys x
  wait_text "EXIT 0" || bad "$args: the program did not end"
  [ "$(T display -p '#{cursor_flag}')" = 1 ] || bad "$args: cursor not shown after the end"
done

# A locale that is not UTF-8: the frame in the terminal's line drawing
# (double lines as single ones), the texts unchanged.
LOCALE=C start tmux-256color "$probe" frame
if wait_text "Hit any key for DOS, or SWITCH OFF" 16 22; then
  expect_text "C locale" "┌───" 7 20
  expect_text "C locale" "│" 8 20
  expect_text "C locale" "┘" 17 60
  expect_text "C locale" " - FIXED DISK PARK UTILITY -" 8 25
  T send-keys x
  wait_text "EXIT 0" || bad "C locale: the program did not end"
  read -r exit_row _ <<<"$(find_text "EXIT 0")"
  expect_text "C locale final frame" "  OK, you have been returned to DOS" $((exit_row - 2)) 22
  normal_terminal "C locale"
else
  bad "C locale: no window"
fi

# Too small: a notice that says which keys still work, keys typed meanwhile
# dropped; the program goes on once the terminal is 80 x 24.
SIZE_X=70 SIZE_Y=20 start tmux-256color "$BIN/park_screen"
if wait_text "This program needs at least 80 x 24."; then
  [ -n "$(find_text "or press Esc or Ctrl-C to end the program.")" ] || bad "small: the notice names no keys"
  T send-keys x
  T resize-window -x 80 -y 24
  if wait_text "Hit any key for DOS, or SWITCH OFF" 16 22; then
    [ -z "$(find_text "EXIT")" ] || bad "small: a key typed while too small ended the wait"
    T send-keys y
    wait_text "EXIT 0" || bad "small: the program did not end after the resize and a key"
  else
    bad "small: no window after the resize"
    cat "$tmp/cap"
  fi
  normal_terminal "small"
else
  bad "small: no notice"
  cat "$tmp/cap"
fi

# Made too small during the key wait and large again: the notice, then the
# window as it was; the key wait goes on.
start tmux-256color "$BIN/park_screen"
if wait_text "Hit any key for DOS, or SWITCH OFF" 16 22; then
  T resize-window -x 60 -y 24
  wait_text "The terminal is 60 x 24." || bad "resized: no notice"
  T resize-window -x 80 -y 25
  wait_text "Hit any key for DOS, or SWITCH OFF" 16 22 || bad "resized back: no window"
  expect_text "resized back" " - FIXED DISK PARK UTILITY -" 8 25
  T send-keys x
  wait_text "EXIT 0" || bad "resized back: the program did not end"
  normal_terminal "resized"
else
  bad "resize: no window"
fi

exit $fail
