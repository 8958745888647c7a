#!/usr/bin/env bash
# Bytes of code a DOS program gains with its first use of the runtime's
# arithmetic helpers: for each row, the helpers named are linked from the
# runtime's objects as a program would link them (ld --gc-sections: each
# routine's section and those it calls, shared ones once), and the code
# they bring is counted. The figures of docs/toolkit.md ("Arithmetic on
# DOS").
#
#   bench/helper_size.sh [DOS_BUILD_DIR]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
DOS_BIN=${1:-${DOS_BIN:-$SRC/build/dos}}
objects=("$DOS_BIN/dos_float.o")
for name in arith arith64 float_calls memory registers; do
    objects+=("$DOS_BIN/CMakeFiles/parkdisk_dos_runtime.dir/platform/dos/$name.S.obj")
done
for object in "${objects[@]}"; do
    [[ -f $object ]] || { echo "no $object (build the DOS preset first)" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Code bytes the named routines bring in.
cost() {
    local undefined=()
    for name in "$@"; do undefined+=(-u "$name"); done
    ld -m elf_i386 --gc-sections -Ttext=0x100 -Trodata-segment=0x9000 -Tdata=0xA000 -Tbss=0xC000 -e "$1" "${undefined[@]}" -o "$scratch/out" "${objects[@]}" 2>/dev/null
    size -A "$scratch/out" | awk '$1 ~ /^\.text/ { total += $2 } END { print total + 0 }'
}

row() {
    local label=$1
    shift
    printf '%-44s %6d\n' "$label" "$(cost "$@")"
}

float_all=(__mspabi_addf __mspabi_subf __mspabi_mpyf __mspabi_divf __mspabi_cmpf __unordsf2)
double_all=(__mspabi_addd __mspabi_subd __mspabi_mpyd __mspabi_divd __mspabi_cmpd __unorddf2)
conversions=(__mspabi_cvtfd __mspabi_cvtdf __mspabi_fltlif __mspabi_fltulf __mspabi_fltllif __mspabi_fltullf
             __mspabi_fltlid __mspabi_fltuld __mspabi_fltllid __mspabi_fltulld __mspabi_fixfli __mspabi_fixful
             __mspabi_fixflli __mspabi_fixfull __mspabi_fixdli __mspabi_fixdul __mspabi_fixdlli __mspabi_fixdull)
echo "helpers                                       bytes"
for name in __mspabi_mpyi __mspabi_mpyl __mspabi_divu __mspabi_divi __mspabi_divul __mspabi_divli __mspabi_slll \
    __mspabi_srll __mspabi_sral; do
    row "$name" "$name"
done
row "64-bit *" __mspabi_mpyll
row "64-bit unsigned /" __mspabi_divull
row "64-bit unsigned / and %" __mspabi_divull __mspabi_remull
row "64-bit signed /" __mspabi_divlli
row "64-bit / and %, signed and unsigned" __mspabi_divull __mspabi_remull __mspabi_divlli __mspabi_remlli
row "64-bit << by a variable count" __ashldi3
row "64-bit >> by a variable count, both" __lshrdi3 __ashrdi3
row "float + and -" __mspabi_addf __mspabi_subf
row "float *" __mspabi_mpyf
row "float /" __mspabi_divf
row "float comparisons" __mspabi_cmpf __unordsf2
row "all of float" "${float_all[@]}"
row "double + and -" __mspabi_addd __mspabi_subd
row "double *" __mspabi_mpyd
row "double /" __mspabi_divd
row "double comparisons" __mspabi_cmpd __unorddf2
row "all of double" "${double_all[@]}"
for name in "${conversions[@]}"; do row "$name" "$name"; done
row "every floating-point helper" "${float_all[@]}" "${double_all[@]}" "${conversions[@]}"
