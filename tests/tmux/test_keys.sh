#!/usr/bin/env bash
# Terminal keys reach the program as DOS console codes: tmux types each key,
# the test program shows every code it read (INT 21h 07h), one key at a time.
# Covers the extended keys (0 and the code), Alt+letter (Esc then the letter,
# within the escape delay), a lone Esc, the control keys in raw mode, Home
# and End as tmux sends them, an unknown escape sequence (dropped, not taken
# for Alt+[ and stray characters) and a character outside ASCII.
source "$SRC/tests/tmux/lib.sh"
prog="$BIN/terminal_probe"

# Rows 2-19 joined, each padded to its 80 columns (blanks never drawn are not
# captured).
shown_codes() { T capture-pane -p | sed -n 2,19p | awk '{ printf "%-80s", $0 }' | sed 's/ *$//'; }

# key (send-keys arguments) | codes read
keys=(
  "Home|0 71" "End|0 79" "Up|0 72" "Down|0 80" "Left|0 75" "Right|0 77"
  "PPage|0 73" "NPage|0 81" "IC|0 82" "DC|0 83" "F1|0 59" "F10|0 68" "F12|0 134"
  "M-s|0 31" "M-a|0 30" "M-z|0 44" "Escape|27"
  "BSpace|8" "Tab|9" "Enter|13" "C-z|26" "x|120" "é|130"
  "-H 1b 5b 31 7e|0 71" "-H 1b 5b 34 7e|0 79" "-H 1b 4f 48|0 71" "-H 1b 4f 46|0 79"
  "-H 1b 5b 39 39 3b 35 7a 62|98"
)

for term in tmux-256color xterm-256color screen linux; do
  start $term "$prog" keys
  wait_text "KEYS" 1 1 || { bad "$term: the program did not start"; continue; }
  expected=""
  for entry in "${keys[@]}"; do
    key=${entry%%|*}
    # tmux types function keys as an xterm does; the Linux console's own
    # sequences are what its terminal description decodes.
    if [ $term = linux ]; then
      case $key in
        F1) key="-H 1b 5b 5b 41" ;;
        F10) key="-H 1b 5b 32 31 7e" ;;
        F12) key="-H 1b 5b 32 34 7e" ;;
      esac
    fi
    codes=${entry#*|}
    expected="${expected:+$expected }$codes"
    # shellcheck disable=SC2086
    T send-keys $key
    deadline=$((SECONDS + 10))
    while [ "$(shown_codes)" != "$expected" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
    got=$(shown_codes)
    if [ "$got" != "$expected" ]; then
      bad "$term: key '$key' should give '$codes'; all codes read: '$got', want '$expected'"
      expected=$got
    fi
  done
  T send-keys q
  wait_text "EXIT 0" || bad "$term: q did not end the program"
  normal_terminal "$term keys"
done

# The bell: the program writes character 7, the terminal rings.
start tmux-256color "$prog" keys
if wait_text "KEYS" 1 1; then
  T send-keys x
  wait_text "120" 2 1 || bad "bell: no key"
  [ "$(T display -p '#{window_bell_flag}')" = 0 ] || bad "bell: rang before the program wrote character 7"
  T send-keys b
  deadline=$((SECONDS + 10))
  while [ "$(T display -p '#{window_bell_flag}')" != 1 ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  [ "$(T display -p '#{window_bell_flag}')" = 1 ] || bad "bell: the terminal did not ring"
else
  bad "bell: the program did not start"
fi

exit $fail
