# Helpers of the terminal tests: a private tmux server, a program started in
# an 80 x 25 window under a given TERM, polling of the pane with a deadline,
# and the checks that the terminal was given back in its normal mode.
set -u
export LC_ALL=C.UTF-8  # lengths in characters; tmux takes the client for UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
command -v tmux >/dev/null || skip "tmux is not installed (Debian package tmux)"
command -v python3 >/dev/null || skip "python3 is not installed"
tmp=$(mktemp -d)
sock_base="presenter-test-$$"
sock="$sock_base-0"
starts=0
grid="$SRC/tests/tmux/pane_grid.py"
T() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  local i
  for i in $(seq 0 "$starts"); do tmux -L "$sock_base-$i" kill-server 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail=0
bad() {
  echo "FAIL $*"
  fail=1
}

# start TERM PROGRAM ARGS...: a fresh server and window running the program
# under TERM (locale $LOCALE, default C.UTF-8, size $SIZE_X x $SIZE_Y). The
# terminal modes before it go to $tmp/stty.before, its pid to $tmp/pid; when
# it ends, "EXIT status" is printed and a plain sh with the prompt "sh$ "
# takes over.
start() {
  local term=$1
  shift
  # Each window on a server of its own: a server being killed may still
  # answer for a moment.
  T kill-server 2>/dev/null
  starts=$((starts + 1))
  sock="$sock_base-$starts"
  rm -f "$tmp/pid" "$tmp/stty.before" "$tmp/stty.after"
  local run="stty -a >$tmp/stty.before; env TERM=$term LC_ALL=${LOCALE:-C.UTF-8}"
  run="$run sh -c 'echo \$\$ >$tmp/pid; exec $*'; echo EXIT \$?; PS1='sh\$ ' exec sh"
  T new-session -d -x "${SIZE_X:-80}" -y "${SIZE_Y:-25}" "$run"
}

# capture: the pane into $tmp/cap (with SGR), and from that one capture
# $tmp/plain (text) and $tmp/cells (one line per cell: row, column, glyph,
# style).
capture() {
  T capture-pane -p -e >"$tmp/cap"
  sed -e 's/\x1b\[[0-9;:]*m//g' -e 's/[\x0e\x0f]//g' "$tmp/cap" >"$tmp/plain"
  python3 "$grid" "$tmp/cap" cells >"$tmp/cells"
}
text_at() {  # row column length
  awk -F'\t' -v r="$1" -v c="$2" -v n="$3" '$1 == r && $2 >= c && $2 < c + n { printf "%s", $3 }
    END { printf "\n" }' "$tmp/cells"
}
style_at() {  # row column
  local s
  s=$(awk -F'\t' -v r="$1" -v c="$2" '$1 == r && $2 == c { print $4 }' "$tmp/cells")
  echo "${s:-fg=d bg=d bold=0 blink=0 reverse=0 underline=0}"
}
find_text() {  # -> "row column" of the last row holding the text, or ""
  awk -v t="$1" 'index($0, t) > 0 { found = NR " " index($0, t) } END { if (found) print found }' "$tmp/plain"
}

# wait_text TEXT [ROW COLUMN]: polls the pane until TEXT is shown (at ROW,
# COLUMN if given); false after 15 seconds. The last capture stays in $tmp/cap.
wait_text() {
  local deadline=$((SECONDS + 15))
  while [ $SECONDS -lt $deadline ]; do
    capture
    if [ $# -ge 3 ]; then
      [ "$(text_at "$2" "$3" "${#1}")" = "$1" ] && return 0
    else
      [ -n "$(find_text "$1")" ] && return 0
    fi
    sleep 0.05
  done
  return 1
}

# expect_text NAME TEXT ROW COLUMN: the current capture shows TEXT there.
expect_text() {
  local got
  got=$(text_at "$3" "$4" "${#2}")
  [ "$got" = "$2" ] || bad "$1: row $3 column $4 shows '$got', want '$2'"
}

# expect_style NAME ROW COLUMN STYLE: e.g. "fg=15 bg=4 bold=0 blink=0 reverse=0 underline=0".
expect_style() {
  local got
  got=$(style_at "$2" "$3")
  [ "$got" = "$4" ] || bad "$1: row $2 column $3 style '$got', want '$4'"
}

# normal_terminal NAME: after the program: main screen, cursor shown, keypad
# off, and the tty modes as they were before the program started (the first
# line of stty -a, speed and size, left out).
normal_terminal() {
  local modes
  modes=$(T display -p '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')
  [ "$modes" = "0 1 0" ] || bad "$1: alternate screen, cursor, keypad are '$modes', want '0 1 0'"
  T send-keys "stty -a >$tmp/stty.after; echo STTY-\"\"DONE" Enter
  if ! wait_text "STTY-DONE"; then
    bad "$1: the shell did not run stty"
  elif ! cmp -s <(tail -n +2 "$tmp/stty.before") <(tail -n +2 "$tmp/stty.after"); then
    bad "$1: tty modes differ from those before the program"
    diff "$tmp/stty.before" "$tmp/stty.after" | head -6
  fi
}

# pid of the program started last.
program_pid() {
  local deadline=$((SECONDS + 15))
  while [ ! -s "$tmp/pid" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  cat "$tmp/pid"
}
