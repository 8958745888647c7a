#!/usr/bin/env bash
# Sizes of the DOS programs: bytes in each .COM file, and the memory each
# takes once loaded: the 256-byte program segment prefix, the image and BSS,
# then with the 2 KiB minimum stack the start-up code insists on.
#
#   bench/size.sh [DOS_BUILD_DIR]            table of every .COM file
#   bench/size.sh --detail NAME [DIR]        where the bytes of NAME.COM go:
#                                            sections, then the largest symbols
#
# Targets reported against: PARKCON.COM at most 1,024 bytes, PARKSCR.COM at
# most 8 KiB (8,192 bytes).
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)

detail=
if [[ ${1:-} == --detail ]]; then
    detail=$2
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

declare -A target=([PARKCON]=1024 [PARKSCR]=8192)
printf '%-12s %8s %8s %10s %14s  %s\n' program file bss loaded "with stack" target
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
    printf '%-12s %8d %8d %10d %14d  %s\n' "$name.COM" "$file_size" "$bss" "$loaded" "$floor" "$verdict"
done
