#!/usr/bin/env bash
# The Linux programs as the dialog programs of shell scripts: a one-call
# dialog runs on the terminal's alternate screen and gives the terminal back
# as it was, its answer below the script's earlier lines, also through a
# pipe (park_screen stays on the normal screen); a terminal without an
# alternate screen is left with the dialog's rows cleared, the earlier lines
# above; a terminal type without a description is drawn as xterm-256color,
# with a line that says so; a terminal that cannot move the cursor
# (TERM=dumb) is given the rows that changed as plain lines at each key
# wait; Ctrl-C ends the program with status 130 and the terminal restored,
# unless the program hooked the Ctrl-Break vectors (INT 1Bh, INT 23h).
source "$SRC/tests/tmux/lib.sh"
demo="$BIN/toolkit_demo"

# A script's lines, then the program (its status is the script's).
cat >"$tmp/script.sh" <<'SH'
echo "script line 1"
echo "script line 2"
exec "$@"
SH

# command | keys (send-keys arguments) | status | the answer line after the
# end (none: the status line follows the script's lines)
dialogs=(
  'YESNO Park|y|0|'
  'YESNO Park|n|1|'
  'PROMPT Name 10|a b Enter|0|ab'
  'MENU Pick One Two|Down Enter|0|Two'
  'ERROR Disk|Escape|0|'
)
for entry in "${dialogs[@]}"; do
  IFS='|' read -r command keys status result <<<"$entry"
  read -ra args <<<"$command"  # (the window's command line is split at blanks)
  start tmux-256color sh "$tmp/script.sh" "$demo" "${args[@]}"
  name="alternate screen [$command]"
  if ! wait_text "${args[1]}"; then
    bad "$name: no dialog"
    cat "$tmp/plain"
    continue
  fi
  [ "$(T display -p '#{alternate_on}')" = 1 ] || bad "$name: the dialog is not on the alternate screen"
  # shellcheck disable=SC2086
  T send-keys $keys
  if ! wait_text "EXIT $status"; then
    bad "$name: no 'EXIT $status'"
    cat "$tmp/plain"
    continue
  fi
  # The script's lines where they were, the answer right below them.
  expect_text "$name" "script line 1" 1 1
  expect_text "$name" "script line 2" 2 1
  [ -z "$result" ] || expect_text "$name" "$result" 3 1
  expect_text "$name" "EXIT $status" $((${result:+1} + 3)) 1
  [ -z "$(find_text "${args[1]}")" ] || bad "$name: the dialog is still on the screen"
  normal_terminal "$name"
done

# A notice waits for no key: its box is printed below the script's lines,
# without the blank rows above it on the screen, and nothing else.
start tmux-256color sh "$tmp/script.sh" "$demo" NOTICE Hello
if wait_text "EXIT 0"; then
  expect_text "notice" "┌────────┐" 3 35
  expect_text "notice" "│ Hello  │" 4 35
  expect_text "notice" "└────────┘" 5 35
  expect_text "notice" "EXIT 0" 6 1
else
  bad "notice: no 'EXIT 0'"
  cat "$tmp/plain"
fi

# The answer through a pipe to the terminal (| cat, | tee) is written once
# the alternate screen is gone, so that it stays; tee's file has it too.
cat >"$tmp/pipe.sh" <<'SH'
echo "script line 1"
echo "script line 2"
"$1" PROMPT Name 10 | "$2" ${3:+"$3"}
SH
for pipe in "cat" "tee $tmp/log"; do
  rm -f "$tmp/log"
  # shellcheck disable=SC2086
  start tmux-256color sh "$tmp/pipe.sh" "$demo" $pipe
  name="| ${pipe%% *}"
  wait_text "Name -" || { bad "$name: no dialog"; cat "$tmp/plain"; continue; }
  T send-keys a b Enter
  wait_text "EXIT 0" || { bad "$name: no 'EXIT 0'"; cat "$tmp/plain"; continue; }
  expect_text "$name" "script line 2" 2 1
  expect_text "$name" "ab" 3 1
  [ "$pipe" = cat ] || [ "$(cat "$tmp/log")" = ab ] || bad "$name: the log holds '$(cat "$tmp/log")'"
done

# A terminal type without a description here: drawn as xterm-256color, and
# after the end one line that says how to get the type's own.
start no-such-terminal sh "$tmp/script.sh" "$demo" PROMPT Name 10
if wait_text "Name -"; then
  [ "$(T display -p '#{alternate_on}')" = 1 ] || bad "unknown TERM: not drawn with curses"
  T send-keys a Enter
  wait_text "EXIT 0" || bad "unknown TERM: no 'EXIT 0'"
  expect_text "unknown TERM" "a" 3 1
  want="toolkit_demo: TERM=no-such-terminal is unknown here: drawn as xterm-256color (its own: package ncurses-term)"
  [ "$(T capture-pane -p -J | sed -n 4p)" = "$want" ] || bad "unknown TERM: no hint: $(cat "$tmp/plain")"
  normal_terminal "unknown TERM"
else
  bad "unknown TERM: no dialog"
  cat "$tmp/plain"
fi

# Without an alternate screen (linux, vt100): the script's lines move up into
# the scrollback before the dialog clears the screen; at the end the dialog's
# rows are cleared and the answer stands right below those lines.
for term in linux vt100; do
  start "$term" sh "$tmp/script.sh" "$demo" PROMPT Name 10
  wait_text "Name -" || { bad "$term: no dialog"; cat "$tmp/plain"; continue; }
  T send-keys a b Enter
  wait_text "EXIT 0" || { bad "$term: no 'EXIT 0'"; cat "$tmp/plain"; continue; }
  [ -z "$(find_text "Name -")" ] && [ -z "$(grep -v '^\(ab\|EXIT 0\|sh\$ *\)\?$' "$tmp/plain" | tr -d ' ')" ] ||
    { bad "$term: the dialog's rows are not cleared"; cat "$tmp/plain"; }
  T capture-pane -p -S - | grep -v '^ *$' >"$tmp/history"
  [ "$(head -4 "$tmp/history")" = $'script line 1\nscript line 2\nab\nEXIT 0' ] ||
    { bad "$term: the lines before and after the dialog:"; cat "$tmp/history"; }
done

# park_screen keeps its window on the normal screen, as on DOS.
start tmux-256color "$BIN/park_screen"
if wait_text "Hit any key for DOS, or SWITCH OFF" 16 22; then
  [ "$(T display -p '#{alternate_on}')" = 0 ] || bad "park_screen: drawn on the alternate screen"
  T send-keys x
  wait_text "EXIT 0" || bad "park_screen: no 'EXIT 0'"
else
  bad "park_screen: no window"
fi

# TERM=dumb: the question and the report as plain lines, each row once;
# the key typed without Enter and without echo.
start dumb sh "$tmp/script.sh" "$demo" YESNO Park
if wait_text "Park?  Y/N"; then
  T send-keys n
  if wait_text "EXIT 1"; then
    expect_text "dumb YESNO" "script line 2" 2 1
    [ "$(grep -c "Park?" "$tmp/plain")" = 1 ] || bad "dumb YESNO: the question is not shown once"
    normal_terminal "dumb YESNO"
  else
    bad "dumb YESNO: no 'EXIT 1'"
    cat "$tmp/plain"
  fi
else
  bad "dumb YESNO: the question is not shown"
  cat "$tmp/plain"
fi
# TERM=dumb inside $(...): the answer goes to the script alone, not also onto
# the terminal.
cat >"$tmp/capture.sh" <<'SH'
ans=$("$1" PROMPT Name 10)
echo "got $ans"
SH
start dumb sh "$tmp/capture.sh" "$demo"
if wait_text "Name -"; then
  T send-keys a b Enter
  wait_text "got ab" || bad "dumb \$(...): no 'got ab'"
  [ -z "$(grep -x 'ab *' "$tmp/plain")" ] || { bad "dumb \$(...): the answer is on the terminal too"; cat "$tmp/plain"; }
else
  bad "dumb \$(...): no dialog"
  cat "$tmp/plain"
fi
SIZE_Y=40 start dumb "$BIN/park_screen"
if wait_text "Hit any key for DOS, or SWITCH OFF"; then
  [ -n "$(find_text "Last track on drive No 2 is .. 819")" ] || bad "dumb park_screen: no report"
  T send-keys x
  if wait_text "EXIT 0"; then
    [ -n "$(find_text "OK, you have been returned to DOS")" ] || bad "dumb park_screen: no last line"
    [ "$(grep -c "Parked at track 615" "$tmp/plain")" = 1 ] || bad "dumb park_screen: unchanged rows printed again"
    normal_terminal "dumb park_screen"
  else
    bad "dumb park_screen: no 'EXIT 0'"
  fi
else
  bad "dumb park_screen: no window"
  cat "$tmp/plain"
fi

# Ctrl-C ends the key wait: status 130, a message, the terminal given back.
# program | TERM | what it shows while it waits
breaks=(
  "$BIN/park_screen|tmux-256color|Hit any key for DOS"
  "$demo|tmux-256color|Quit"
  "$demo PROMPT Name 10|tmux-256color|Name -"
  "$demo YESNO Park|tmux-256color|Y/N"
  "$demo YESNO Park|dumb|Y/N"
)
for entry in "${breaks[@]}"; do
  IFS='|' read -r command term shown <<<"$entry"
  name="Ctrl-C [$term ${command#"$BIN/"}]"
  # shellcheck disable=SC2086
  start "$term" $command
  wait_text "$shown" || { bad "$name: the program does not wait"; cat "$tmp/plain"; continue; }
  T send-keys C-c
  if wait_text "EXIT 130"; then
    [ -n "$(find_text "ended by Ctrl-C while waiting for a key")" ] || bad "$name: no message"
    normal_terminal "$name"
  else
    bad "$name: no 'EXIT 130'"
    cat "$tmp/plain"
  fi
done

# A signal or a crash gives the terminal back too: the alternate screen
# left, the key modes of TERM=dumb undone.
for case in "tmux-256color SEGV" "tmux-256color TERM" "dumb TERM"; do
  read -r term sig <<<"$case"
  start "$term" "$demo" YESNO Park
  wait_text "Y/N" || { bad "$term SIG$sig: no question"; continue; }
  kill -"$sig" "$(program_pid)"
  wait_text "EXIT " || { bad "$term SIG$sig: the program did not end"; continue; }
  normal_terminal "$term SIG$sig"
done

# A program with a Ctrl-Break routine: Ctrl-C reaches it and is no key; the
# program goes on. The key Ctrl-C itself still comes from --keys.
for vector in 1B 23; do
  start tmux-256color "$BIN/terminal_probe" keys "int${vector,,}"
  wait_text "KEYS" 1 1 || { bad "int$vector: the probe did not start"; continue; }
  T send-keys C-c
  wait_text "BREAK $vector 1" 23 1 || bad "int$vector: Ctrl-C did not reach the routine"
  T send-keys x
  wait_text "120" 2 1 || bad "int$vector: the key after Ctrl-C: $(sed -n 2p "$tmp/plain")"
  T send-keys q
  wait_text "EXIT 0" || bad "int$vector: q did not end the program"
done
start tmux-256color "$demo" --dos-results --keys "{0x03}" YESNO Park
wait_text "EXIT 3" || bad "--keys {0x03}: not answer 3"

exit $fail
