#!/usr/bin/env bash
# Bytes the terminal presenter writes to the terminal, per terminal type:
#  - a whole park_screen run (start, the window, the key, the end with the
#    palette put back, the cursor left below the window), and the part of it
#    until the key wait;
#  - one plain ncurses paint of the same (final) screen, for reference: a
#    curses program that sets a colour pair per attribute and writes every
#    cell once, from its start to its end;
#  - a character typed in an editor (toolkit_demo EDIT), from the key to the
#    character shown.
# Each figure is the median of RUNS runs (default 5).
#
#   bench/terminal_bytes.sh [BIN_DIR]     default build/linux-release
#
# The runs go on in tmux; `script` between tmux and the program records
# what the program writes to its terminal.
set -euo pipefail
export LC_ALL=C.UTF-8
SRC=$(cd "$(dirname "$0")/.." && pwd)
BIN=${1:-${BIN:-$SRC/build/linux-release}}
RUNS=${RUNS:-5}
for p in park_screen toolkit_demo; do
    [[ -x $BIN/$p ]] || { echo "no $BIN/$p" >&2; exit 1; }
done
command -v tmux >/dev/null && command -v script >/dev/null || { echo "needs tmux and script" >&2; exit 1; }
python3 -c 'import curses' 2>/dev/null || { echo "needs python3 with curses" >&2; exit 1; }
starts=0
bench_socket="terminal-bytes-$$-$starts"
source "$SRC/bench/tmux.sh"

# Bytes of the program's own output in a typescript: without the header
# line and the trailer that script adds.
payload() {
    local file=$1 total head tail
    total=$(wc -c <"$file")
    head=$(head -n 1 "$file" | wc -c)
    tail=0
    if tail -n 1 "$file" | grep -q '^Script done'; then tail=$(($(tail -n 1 "$file" | wc -c) + 1)); fi
    echo $((total - head - tail))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# start TERM COMMAND: a fresh 80 x 25 window running COMMAND under script,
# each on a server of its own (a server being killed may still answer).
start() {
    T kill-server 2>/dev/null || true
    starts=$((starts + 1))
    bench_socket="terminal-bytes-$$-$starts"
    rm -f "$tmp/typescript"
    T new-session -d -x 80 -y 25 \
        "env TERM=$1 script -q -f -c '$2' $tmp/typescript; echo EXIT \$?; sh"
}

# The reference: a plain curses program that paints the screen dump (the
# attributes, in the standard colours) and the screen text (the glyphs).
cat >"$tmp/paint.py" <<'PY'
import curses, locale, sys
locale.setlocale(locale.LC_ALL, "")
dump = open(sys.argv[1], "rb").read()
rows = open(sys.argv[2], encoding="utf-8").read().split("\n")
ansi = lambda b: (b & 10) | ((b & 1) << 2) | ((b & 4) >> 2)
def paint(screen):
    curses.start_color()
    many = curses.COLORS >= 16
    pairs = {}
    for row in range(25):
        for col in range(80):
            attr = dump[2 * (80 * row + col) + 1]
            fg, bg = ansi(attr & 7) + (8 if attr & 8 and many else 0), ansi((attr >> 4) & 7)
            if (fg, bg) not in pairs:
                pairs[(fg, bg)] = len(pairs) + 1
                curses.init_pair(pairs[(fg, bg)], fg, bg)
            style = curses.color_pair(pairs[(fg, bg)])
            if attr & 8 and not many: style |= curses.A_BOLD
            if attr & 0x80: style |= curses.A_BLINK
            try:
                screen.addstr(row, col, rows[row][col], style)
            except curses.error:
                pass  # the bottom-right cell
    screen.refresh()
curses.wrapper(paint)
PY

echo "Bytes written to the terminal (medians of $RUNS runs), 80 x 25"
printf '%-16s %10s %10s %14s %10s %8s\n' TERM "until key" "whole run" "ncurses paint" "run/paint" "typed"
for term in tmux-256color xterm-256color linux; do
    until_key=() whole=() paint=() typed=()
    for _ in $(seq "$RUNS"); do
        start "$term" "$BIN/park_screen --screen-dump $tmp/dump --screen-text $tmp/text"
        wait_for "Hit any key for DOS, or SWITCH OFF"
        until_key+=("$(payload "$tmp/typescript")")
        T send-keys x
        wait_for "EXIT 0"
        whole+=("$(payload "$tmp/typescript")")

        start "$term" "python3 $tmp/paint.py $tmp/dump $tmp/text"
        wait_for "EXIT 0"
        paint+=("$(payload "$tmp/typescript")")

        # The editor at row 1, then one character typed.
        start "$term" "$BIN/toolkit_demo EDIT 20 abc"
        wait_for "abc"
        sleep 0.3  # the poll refresh after the first frame
        before=$(payload "$tmp/typescript")
        T send-keys d
        wait_for "abcd"
        sleep 0.3
        typed+=($(($(payload "$tmp/typescript") - before)))
        T send-keys Enter
        wait_for "EXIT"
    done
    u=$(printf '%s\n' "${until_key[@]}" | median)
    w=$(printf '%s\n' "${whole[@]}" | median)
    p=$(printf '%s\n' "${paint[@]}" | median)
    t=$(printf '%s\n' "${typed[@]}" | median)
    printf '%-16s %10d %10d %14d %10s %8d\n' "$term" "$u" "$w" "$p" "$(awk -v a="$w" -v b="$p" 'BEGIN { printf "%.2f", a / b }')" "$t"
done
echo "until key: start-up and the window as the key wait shows it; whole run: also the"
echo "OK line, the palette put back and the terminal given back, the window left on the"
echo "screen. ncurses paint: a plain curses program painting the final screen once."
echo "typed: the bytes that show one character typed in toolkit_demo EDIT."
echo "Targets: whole run at most 2 x one ncurses paint; a typed character at most 8 bytes."
