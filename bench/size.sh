#!/usr/bin/env bash
# Sizes of the DOS programs: bytes in each .COM file, and the memory each
# takes once loaded: the 256-byte program segment prefix, the image and BSS,
# then with the 2 KiB minimum stack the start-up code insists on.
#
#   bench/size.sh [DOS_BUILD_DIR]            table of every .COM file
#   bench/size.sh --detail NAME [DIR]        where the bytes of NAME.COM go:
#                                            sections, then the largest symbols
#   bench/size.sh --bytes NAME [DIR]         every byte of NAME.COM in address
#                                            order: each routine and datum, the
#                                            unnamed text literals between them
#
# Each .COM file is reported beside the same program's size in the 386 build
# that came before the 8086 one (g++ -m16, measured on its last version), and
# against its target: PARKCON.COM at most 1,024 bytes, PARKSCR.COM and
# TKDEMO.COM at most 10% above their 386 sizes.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)

detail=
bytes=
if [[ ${1:-} == --detail ]]; then
    detail=$2
    shift 2
elif [[ ${1:-} == --bytes ]]; then
    bytes=$2
    shift 2
fi
DOS_BIN=${1:-${DOS_BIN:-$SRC/build/dos}}

symbol() {
    local value
    value=$(nm "$1" | awk -v s="$2" '$3 == s { print $1 }')
    echo $((16#$value))
}

if [[ -n $detail ]]; then
    elf=$DOS_BIN/$detail.elf
    [[ -f $elf ]] || { echo "no $elf" >&2; exit 1; }
    echo "$detail.COM sections (bytes):"
    objdump -h "$elf" | awk '$2 ~ /^\.(text|rodata|data|bss)$/ { print $2, $3 }' |
        while read -r section size; do printf '  %-8s %6d\n' "$section" $((16#$size)); done
    echo "largest symbols (bytes, type, name):"
    nm -S --size-sort -C "$elf" | tail -n 25 | tac |
        while read -r _ size type name; do printf '  %6d %s %s\n' $((16#$size)) "$type" "$name"; done
    exit 0
fi

if [[ -n $bytes ]]; then
    elf=$DOS_BIN/$bytes.elf
    [[ -f $elf ]] || { echo "no $elf" >&2; exit 1; }
    # Sections and named symbols of the file image; a span runs from a
    # symbol to the next one or the end of its section.
    {
        objdump -h "$elf" | awk '$2 ~ /^\.(text|rodata|data)$/ { print "S", $2, $4, $3 }'
        nm -n -C "$elf" | awk '$2 ~ /^[tTrRdD]$/ { v = $1; $1 = ""; $2 = ""; sub(/^  /, ""); print "Y", v, $0 }'
    } | python3 -c '
import sys
sections, symbols = [], []
for line in sys.stdin:
    kind, rest = line.split(" ", 1)
    if kind == "S":
        name, start, size = rest.split()
        sections.append((int(start, 16), int(size, 16), name))
    else:
        value, name = rest.rstrip("\n").split(" ", 1)
        symbols.append((int(value, 16), name))
total = 0
print(f"{sys.argv[1]}.COM, every byte (offset, bytes, what):")
previous_end = None
for start, size, section in sorted(sections):
    end = start + size
    if previous_end is not None and start > previous_end:
        print(f"  {previous_end:04X}h {start - previous_end:5d}  (alignment fill)")
        total += start - previous_end
    previous_end = end
    inside = sorted({v: n for v, n in symbols if start <= v < end}.items())
    at = start
    marks = [(v, n) for v, n in inside] + [(end, None)]
    for v, n in marks:
        if v > at:
            print(f"  {at:04X}h {v - at:5d}  {section}: unnamed (text literals)" if section == ".rodata" else f"  {at:04X}h {v - at:5d}  {section}: (before the first symbol)")
            total += v - at
            at = v
        if n is None:
            break
        nxt = next((w for w, _ in marks if w > v), end)
        print(f"  {v:04X}h {nxt - v:5d}  {section}: {n}")
        total += nxt - v
        at = nxt
print(f"  total {total} bytes")
' "$bytes"
    exit 0
fi

# The 386 build's file sizes and memory with the stack, for comparison.
declare -A file_386=([PARKCON]=1022 [PARKSCR]=4704 [TKDEMO]=20102 [FWPROBE]=6438 [TYPEKEYS]=292 [VDUMP]=315
    [VECPROBE]=673)
declare -A stack_386=([PARKCON]=3462 [PARKSCR]=7264 [TKDEMO]=45952 [FWPROBE]=18012 [TYPEKEYS]=2596 [VDUMP]=6619
    [VECPROBE]=2977)
declare -A target=([PARKCON]=1024 [PARKSCR]=$((4704 * 11 / 10)) [TKDEMO]=$((20102 * 11 / 10)))
printf '%-12s %8s %8s %8s %10s %10s %10s  %s\n' program file "386 file" bss loaded "with stack" "386 stack" target
shopt -s nullglob
for com in "$DOS_BIN"/*.COM; do
    name=$(basename "$com" .COM)
    elf=$DOS_BIN/$name.elf
    file_size=$(stat -c %s "$com")
    loaded=$(symbol "$elf" __com_loaded_size)
    floor=$(symbol "$elf" __stack_floor)
    bss=$((loaded - 256 - file_size))
    verdict=
    if [[ -n ${target[$name]:-} ]]; then
        if ((file_size <= target[$name])); then
            verdict="file <= ${target[$name]}: within"
        else
            verdict="file <= ${target[$name]}: OVER by $((file_size - target[$name]))"
        fi
    fi
    printf '%-12s %8d %8s %8d %10d %10d %10s  %s\n' "$name.COM" "$file_size" "${file_386[$name]:--}" "$bss" \
        "$loaded" "$floor" "${stack_386[$name]:--}" "$verdict"
done
