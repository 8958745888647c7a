#!/usr/bin/env python3
"""Compares a screenshot with the screen dump of the same run, cell by cell,
on a colour display whose palette is the standard one.

Usage: screenshot_cells.py PNG DUMP [ROW:COLUMN:COLOUR ...]
       screenshot_cells.py --same PNG PNG   (the same dots, however packed)

Every 9 x 16 cell of the 720 x 400 picture must show only its attribute's
foreground and background (bits 0-3, bits 4-6); a blank (00h, 20h, FFh) only
its background; the ninth dot column must repeat the eighth for C0h-DFh and
be background otherwise. Each ROW:COLUMN:COLOUR (1-based cell, BIOS colour
number) names a cell that must show that colour. Prints what differs and
exits 1; exits 0 when all holds.
"""
import struct
import sys
import zlib

STANDARD = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
            (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
            (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def read_png(path):
    """Returns (width, height, rows of (r, g, b)) of an 8-bit RGB or indexed PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if interlace or colour_type not in (2, 3) or (colour_type == 2 and depth != 8):
        sys.exit(f"{path}: colour type {colour_type}, depth {depth}, interlace {interlace}: not read here")
    channels = 3 if colour_type == 2 else 1
    bpp = max(1, channels * depth // 8)
    stride = (width * channels * depth + 7) // 8
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        f, cur = line[0], bytearray(line[1:])
        for i in range(stride):
            a = cur[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                cur[i] = (cur[i] + a) & 255
            elif f == 2:
                cur[i] = (cur[i] + b) & 255
            elif f == 3:
                cur[i] = (cur[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = cur
        if colour_type == 2:
            rows.append([tuple(cur[3 * x:3 * x + 3]) for x in range(width)])
        else:
            per = 8 // depth
            rows.append([palette[(cur[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1)]
                         for x in range(width)])
    return width, height, rows


def main():
    if sys.argv[1] == "--same":
        a, b = read_png(sys.argv[2]), read_png(sys.argv[3])
        if a != b:
            print(f"{sys.argv[2]} and {sys.argv[3]} differ")
            return 1
        return 0
    png, dump = sys.argv[1:3]
    width, height, px = read_png(png)
    if (width, height) != (720, 400):
        print(f"picture is {width} x {height}, not 720 x 400")
        return 1
    cells = open(dump, "rb").read()
    errors = []
    for row in range(25):
        for col in range(80):
            ch, attr = cells[2 * (80 * row + col)], cells[2 * (80 * row + col) + 1]
            fg, bg = STANDARD[attr & 15], STANDARD[(attr >> 4) & 7]
            block = [px[16 * row + y][9 * col:9 * col + 9] for y in range(16)]
            seen = {p for line in block for p in line}
            allowed = {bg} if ch in (0x00, 0x20, 0xFF) else {fg, bg}
            if not seen <= allowed:
                errors.append(f"cell {row + 1}:{col + 1} ({ch:02X}h in {attr:02X}h) shows {sorted(seen - allowed)}")
            for y, line in enumerate(block):
                want = line[7] if 0xC0 <= ch <= 0xDF else bg
                if line[8] != want:
                    errors.append(f"cell {row + 1}:{col + 1} ({ch:02X}h): ninth dot of row {y} is {line[8]}")
                    break
    for spec in sys.argv[3:]:
        r, c, colour = (int(v) for v in spec.split(":"))
        if not any(STANDARD[colour] in line[9 * (c - 1):9 * c] for line in px[16 * (r - 1):16 * r]):
            errors.append(f"cell {r}:{c} does not show colour {colour}")
    for e in errors[:10]:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
