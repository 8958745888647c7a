#!/usr/bin/env bash
# The code of every .COM file is 8086 code: cmake/dos-8086-check.cmake
# disassembles the .text range of each program's ELF image and finds no
# instruction the 8086 and 8088 lack (the build runs the same check after
# each link). Then the check itself: a small program with one planted
# 80186-or-later instruction each (push of an immediate, a shift by an
# immediate count, movzx) is refused, naming the instruction, while the same
# program without it passes.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"

need_tools objdump objcopy as ld cmake
shopt -s nullglob
coms=("$DOS_BIN"/*.COM)
((${#coms[@]} > 0)) || { echo "SKIP: no .COM files in $DOS_BIN: build the dos preset"; exit 77; }
check=$SRC/cmake/dos-8086-check.cmake

for com in "${coms[@]}"; do
    elf=${com%.COM}.elf
    if out=$(cmake -DOBJDUMP=objdump "-DELF=$elf" "-DCOM=$com" -DKEEP=ON -P "$check" 2>&1); then
        echo "ok ${out#-- }"
    else
        fail "$(basename "$com"): $out"
    fi
done

scratch_dir work check8086
# A program of its own at 0100h: the planted instruction, then the end.
plant() {
    local name=$1 instruction=$2
    printf '    .code16\n    .section .text.entry, "ax"\n    .globl _start\n_start:\n    %s\n    movw $0x4C00, %%ax\n    int $0x21\n' \
        "$instruction" >"$work/$name.s"
    as --32 -o "$work/$name.o" "$work/$name.s" &&
        ld -m elf_i386 --oformat elf32-i386 -T "$SRC/platform/dos/com.ld" -o "$work/$name.elf" "$work/$name.o" &&
        objcopy -O binary "$work/$name.elf" "$work/$name.COM"
}
# name, instruction, what the refusal names
cases=(
    "PUSHIMM|pushw \$0x1234|push \$0x1234: 80186 or later"
    "SHLIMM|shlw \$2, %ax|shl \$0x2,%ax: 80186 or later"
    "MOVZX|movzbw %al, %ax|movzbw %al,%ax: 0Fh opcode"
)
plant CLEAN "shlw \$1, %ax"
cmake -DOBJDUMP=objdump "-DELF=$work/CLEAN.elf" "-DCOM=$work/CLEAN.COM" -DKEEP=ON -P "$check" >"$work/clean.log" 2>&1 ||
    fail "the program without a planted instruction is refused: $(cat "$work/clean.log")"
for spec in "${cases[@]}"; do
    IFS='|' read -r name instruction want <<<"$spec"
    plant "$name" "$instruction"
    if cmake -DOBJDUMP=objdump "-DELF=$work/$name.elf" "-DCOM=$work/$name.COM" -P "$check" >"$work/$name.log" 2>&1; then
        fail "$instruction: not refused"
    elif ! grep -qF "$want" "$work/$name.log"; then
        fail "$instruction: refused without naming it ($want):"$'\n'"$(cat "$work/$name.log")"
    elif [[ -e $work/$name.COM || -e $work/$name.elf ]]; then
        fail "$instruction: refused, but the .COM file or the ELF image was left"
    else
        echo "ok [$instruction refused: $want]"
    fi
done
((failures == 0))
