#!/usr/bin/env bash
# Bytes the terminal presenter writes to the terminal for a whole park_screen
# run (start, the window, the key, the end, the final frame left on the normal
# screen), per terminal type, beside the bytes of one full repaint of every
# cell (a cursor move per row, the complete SGR colours per cell, the UTF-8
# glyph), as a presenter without output optimisation would send per frame.
# The run shows the screen three times: the window before the key, the
# window after it, and the final frame on the normal screen.
#
#   bench/terminal_bytes.sh [BIN_DIR]     default build/linux
#
# The run goes on in tmux; `script` between tmux and the program records
# what the program writes to its terminal.
set -euo pipefail
export LC_ALL=C.UTF-8
SRC=$(cd "$(dirname "$0")/.." && pwd)
BIN=${1:-${BIN:-$SRC/build/linux}}
prog=$BIN/park_screen
[[ -x $prog ]] || { echo "no $prog" >&2; exit 1; }
command -v tmux >/dev/null && command -v script >/dev/null || { echo "needs tmux and script" >&2; exit 1; }
tmp=$(mktemp -d)
sock=terminal-bytes-$$
T() { tmux -L "$sock-$term" -f /dev/null "$@"; }
cleanup() {
    for term in tmux-256color xterm-256color linux; do T kill-server 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT

wait_for() {  # text
    local deadline=$((SECONDS + 20))
    until T capture-pane -p | grep -qF -- "$1"; do
        [[ $SECONDS -lt $deadline ]] || { echo "timed out waiting for '$1'" >&2; exit 1; }
        sleep 0.05
    done
}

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

# One repaint of all 2000 cells from the screen dump (attributes) and the
# screen text (glyphs), on 256 or 8 colours.
full_repaint() {  # dump text colours
    python3 - "$1" "$2" "$3" <<'PY'
import sys
dump = open(sys.argv[1], "rb").read()
rows = open(sys.argv[2], encoding="utf-8").read().split("\n")
colours = int(sys.argv[3])
ansi = lambda b: (b & 10) | ((b & 1) << 2) | ((b & 4) >> 2)
out = 0
for row in range(25):
    out += len("\x1b[%d;1H" % (row + 1))
    for col in range(80):
        attr = dump[2 * (80 * row + col) + 1]
        fg, bg = ansi(attr & 15), ansi((attr >> 4) & 7)
        blink = ";5" if attr & 0x80 else ""
        if colours >= 256:
            sgr = "\x1b[0;38;5;%d;48;5;%d%sm" % (fg, bg, blink)
        else:
            sgr = "\x1b[0;%s%d;%d%sm" % ("1;" if fg >= 8 else "", 30 + (fg & 7), 40 + bg, blink)
        out += len(sgr) + len(rows[row][col].encode("utf-8"))
print(out)
PY
}

echo "park_screen, default machine (two disks); bytes written to the terminal"
printf '%-16s %12s %12s %14s\n' TERM "until key" "whole run" "full repaint"
for term in tmux-256color xterm-256color linux; do
    rm -f "$tmp/typescript" "$tmp/dump" "$tmp/text"
    T new-session -d -x 80 -y 25 \
        "env TERM=$term ASAN_OPTIONS=detect_leaks=0 script -q -f -c '$prog --screen-dump $tmp/dump --screen-text $tmp/text' $tmp/typescript; echo EXIT \$?; sh"
    wait_for "Hit any key for DOS, or SWITCH OFF"
    before=$(payload "$tmp/typescript")
    T send-keys x
    wait_for "EXIT 0"
    whole=$(payload "$tmp/typescript")
    colours=256
    [[ $term == linux ]] && colours=8
    printf '%-16s %12d %12d %14d\n' "$term" "$before" "$whole" "$(full_repaint "$tmp/dump" "$tmp/text" "$colours")"
    T kill-server 2>/dev/null || true
done
echo "until key: start-up and the window as the key wait shows it; whole run: also the"
echo "OK line, the terminal given back and the final frame printed on the normal screen."
echo "full repaint: one frame of all 2000 cells (the run shows the screen three times)."
