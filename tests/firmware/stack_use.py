#!/usr/bin/env python3
"""Stack use of a .COM program from the program segment as a run under the
test loader's STACK_PROBE left it (every byte the program never wrote still
holds the poison byte A5h).

usage: stack_use.py MEMORY COM_FILE LIMIT [NAME:START:END:LIMIT ...]

The program's own stack starts at FFFEh and grows down towards its BSS. Past
the file image (and BSS, which the start-up code clears) lies a stretch the
program never touches: the longest run of poison above the image. The stack
reached down to the first written byte above that run. Each NAME:START:END
(hex offsets) is a stack in BSS that the loader poisoned again after the
start-up code: it reached down from END to its lowest written byte.

Prints one line per stack, "NAME: N bytes of LIMIT", and exits 1 when one
used more than its limit, or when no untouched stretch is left between the
program stack and the image (the stack ran into BSS)."""

import sys

POISON = 0xA5
STACK_TOP = 0xFFFE  # SP at the start, over the loader's zero word


def main():
    memory = open(sys.argv[1], "rb").read()
    image_end = 0x100 + len(open(sys.argv[2], "rb").read())
    limit = int(sys.argv[3])
    if len(memory) != 0x10000:
        print("stack_use: %d bytes of memory, not 65536" % len(memory))
        return 1
    status = 0
    best_start, best_length, run = image_end, 0, 0
    for address in range(image_end, STACK_TOP):
        run = run + 1 if memory[address] == POISON else 0
        if run > best_length:
            best_start, best_length = address - run + 1, run
    if best_length < 16:
        print("program stack: no untouched memory left above the image at %04Xh" % image_end)
        return 1
    used = STACK_TOP - (best_start + best_length)
    print("program stack: %d bytes of %d" % (used, limit))
    if used > limit:
        status = 1
    for spec in sys.argv[4:]:
        name, start, end, region_limit = spec.split(":")
        start, end, region_limit = int(start, 16), int(end, 16), int(region_limit)
        lowest = next((a for a in range(start, end) if memory[a] != POISON), end)
        used = end - lowest
        print("%s: %d bytes of %d%s" % (name, used, region_limit, " (all of it)" if lowest == start else ""))
        if used > region_limit or lowest == start:
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
