#!/usr/bin/env python3
"""Writes the 4000-byte text page that park_screen leaves on a freshly booted
PC (blanks in attribute 07h, cursor at the top left): the report window with
its shadow, frame and lines.

Usage: park_screen_cells.py DISPLAY DRIVES STAGE OUT
  DISPLAY  vga, ega, cga, mda or hercules
  DRIVES   "two" (615:4:17 and 820:6:26), "one" (306:4:17) or "none"
  STAGE    "wait" (the screen at the key wait) or "end" (after the key)
"""
import sys

display, drives, stage, out = sys.argv[1:5]
mono = display in ("mda", "hercules")
palette = display in ("vga", "ega")

cells = bytearray(b" \x07" * 2000)


def index(row, col):
    return 2 * (80 * (row - 1) + col - 1)


def colour(c):
    if mono:
        if c == 1:
            c = 7
        elif 8 <= c <= 15:
            c = 15
        elif c > 15:
            c = 30
    return 0x10 | (c & 0x0F) | (0x80 if c & 0x10 else 0)


def put(row, col, text, attr):
    for i, ch in enumerate(text):
        cells[index(row, col + i)] = ch if isinstance(ch, int) else ord(ch)
        cells[index(row, col + i) + 1] = attr


shadow = 8 if palette else 7
for row in range(8, 19):
    for col in (18, 19):
        cells[index(row, col) + 1] = shadow
for col in range(19, 59):
    cells[index(18, col) + 1] = shadow

frame = colour(12)
put(7, 20, bytes([218]) + bytes([196]) * 39 + bytes([191]), frame)
for row in range(8, 17):
    put(row, 20, bytes([179]), frame)
    put(row, 21, " " * 39, 0x17)
    put(row, 60, bytes([179]), frame)
put(17, 20, bytes([192]) + bytes([196]) * 39 + bytes([217]), frame)

lines = [(8, 25, " - FIXED DISK PARK UTILITY -", 15)]
if drives == "two":
    lines += [(10, 22, "Last track on drive No 1 is .. 614", 15), (11, 29, "Parked at track 615", 14),
              (13, 22, "Last track on drive No 2 is .. 819", 15), (14, 29, "Parked at track 820", 14)]
elif drives == "one":
    lines += [(10, 22, "Last track on drive No 1 is .. 305", 15), (11, 29, "Parked at track 306", 14),
              (13, 24, "Only one hard drive installed .. ", 15)]
else:
    lines += [(13, 24, "No hard drive installed .. ", 15)]
lines += [(16, 22, "Hit any key for DOS, or SWITCH ", 15), (16, 53, "OFF", 31)]
if stage == "end":
    lines += [(16, 22, "  OK, you have been returned to DOS", 7)]
for row, col, text, c in lines:
    put(row, col, text, colour(c))

with open(out, "wb") as f:
    f.write(cells)
