#!/usr/bin/env python3
"""Reads a tmux `capture-pane -p -e` capture into a grid of cells (glyph and
SGR state: colours, bold, blink, reverse, underline; the state carries across
lines; line-drawing characters shifted in with SO as the glyphs they draw)
and answers questions about it.

  pane_grid.py FILE text ROW COL LEN   the LEN glyphs from ROW, COL (1-based)
  pane_grid.py FILE style ROW COL      fg=F bg=B bold=0 blink=0 reverse=0 underline=0
                                       (F, B: colour index 0-255, or d for default)
  pane_grid.py FILE find TEXT          ROW COL of the last row holding TEXT
  pane_grid.py FILE cells              every cell: ROW<tab>COL<tab>GLYPH<tab>STYLE
"""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m|([\x0e\x0f])")
# The line-drawing set (shifted in with SO) as the glyphs it draws.
ACS = {"l": "┌", "k": "┐", "m": "└", "j": "┘", "q": "─", "x": "│", "t": "├", "u": "┤",
       "v": "┴", "w": "┬", "n": "┼", "a": "▒", "0": "█", "f": "°", "g": "±", "~": "·",
       "y": "≤", "z": "≥", "{": "π", "}": "£", ",": "←", "+": "→", ".": "↓", "-": "↑", "`": "◆"}


def new_state():
    return {"fg": "d", "bg": "d", "bold": 0, "blink": 0, "reverse": 0, "underline": 0}


def apply(state, params):
    codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(new_state())
        elif c == 1:
            state["bold"] = 1
        elif c == 22:
            state["bold"] = 0
        elif c == 4:
            state["underline"] = 1
        elif c == 24:
            state["underline"] = 0
        elif c == 5:
            state["blink"] = 1
        elif c == 25:
            state["blink"] = 0
        elif c == 7:
            state["reverse"] = 1
        elif c == 27:
            state["reverse"] = 0
        elif 30 <= c <= 37:
            state["fg"] = c - 30
        elif 40 <= c <= 47:
            state["bg"] = c - 40
        elif 90 <= c <= 97:
            state["fg"] = c - 90 + 8
        elif 100 <= c <= 107:
            state["bg"] = c - 100 + 8
        elif c == 39:
            state["fg"] = "d"
        elif c == 49:
            state["bg"] = "d"
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if c == 38 else "bg"] = codes[i + 2]
            i += 2
        elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            state["fg" if c == 38 else "bg"] = "rgb%d,%d,%d" % tuple(codes[i + 2:i + 5])
            i += 4
        i += 1


def grid(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    state = new_state()
    shifted = False
    rows = []
    for line in lines:
        row = []
        pos = 0

        def take(text):
            for ch in text:
                row.append((ACS.get(ch, ch) if shifted else ch, dict(state)))

        for m in SGR.finditer(line):
            take(line[pos:m.start()])
            if m.group(2):
                shifted = m.group(2) == "\x0e"
            else:
                apply(state, m.group(1))
            pos = m.end()
        take(line[pos:])
        rows.append(row)
    return rows


def cell(rows, r, c):
    if r - 1 < len(rows) and c - 1 < len(rows[r - 1]):
        return rows[r - 1][c - 1]
    return (" ", new_state())


def style_text(s):
    return "fg=%s bg=%s bold=%d blink=%d reverse=%d underline=%d" % (
        s["fg"], s["bg"], s["bold"], s["blink"], s["reverse"], s["underline"])


def main():
    rows = grid(sys.argv[1])
    what = sys.argv[2]
    if what == "cells":
        out = []
        for r, row in enumerate(rows):
            for c, (ch, s) in enumerate(row):
                out.append("%d\t%d\t%s\t%s" % (r + 1, c + 1, ch, style_text(s)))
        print("\n".join(out))
    elif what == "text":
        r, c, n = map(int, sys.argv[3:6])
        print("".join(cell(rows, r, c + i)[0] for i in range(n)))
    elif what == "style":
        r, c = map(int, sys.argv[3:5])
        print(style_text(cell(rows, r, c)[1]))
    elif what == "find":
        text = sys.argv[3]
        found = ""
        for i, row in enumerate(rows):
            line = "".join(ch for ch, _ in row)
            if text in line:
                found = "%d %d" % (i + 1, line.index(text) + 1)
        print(found)
    else:
        sys.exit("unknown question " + what)


main()
