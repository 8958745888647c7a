#!/usr/bin/env bash
# The test boot loader is 8086 code, so that it boots the 8088 and V20
# machines as well as the 386-class ones: the code ranges of its image (the
# boot sector's and the body's, from the symbols nasm writes to loader.map),
# built with each of its options, pass the 8086 check the DOS programs pass
# (cmake/dos-8086-check.cmake).
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"

need_tools nasm objdump objcopy cmake
scratch_dir work loader8086
: >"$work/keys.bin"
: >"$work/tail.txt"
printf '\xcd\x20' >"$work/program.com"

# The options of each build.
builds=(
    ""
    "-DOUT_PORT=0x3E8 -DREPORT_PORT=0x2E8 -DCURSOR_ROW=5 -DCURSOR_COL=7"
    "-DSTACK_PROBE -DREGION1_START=0x8000 -DREGION1_END=0x8100 -DREGION2_START=0x9000 -DREGION2_END=0x9100"
    "-DFLOPPY_360 -DMEMORY_OUT -DCURSOR_ROW=1 -DCURSOR_COL=1"
)
# The address of SYMBOL in the map.
symbol() { awk -v name="$1" '$3 == name { print $1 }' "$work/loader.map"; }
# check_loader SOURCE OPTION...: the check's output for each code range of
# SOURCE built with the OPTIONs; fails when a range fails it.
check_loader() {
    local source=$1 range from to out status=0
    shift
    (cd "$work" && nasm -f bin "$@" -o loader.img "$source") || { echo "does not assemble"; return 1; }
    for range in boot:boot_code_end body_start:body_code_end; do
        from=$((16#$(symbol "${range%%:*}") - 0x7C00))
        to=$((16#$(symbol "${range##*:}") - 0x7C00))
        # The range alone, as a .COM file with its ELF image: the check
        # reads the .text section of the one and disassembles the other.
        dd if="$work/loader.img" of="$work/RANGE.COM" bs=1 skip="$from" count=$((to - from)) status=none
        objcopy -I binary -O elf32-i386 -B i386 --rename-section .data=.text,code,alloc,load,contents \
            --change-addresses 0x100 "$work/RANGE.COM" "$work/RANGE.elf"
        out=$(cmake -DOBJDUMP=objdump "-DELF=$work/RANGE.elf" "-DCOM=$work/RANGE.COM" -DKEEP=ON \
            "-DNAME=loader ${range%%:*}" -P "$SRC/cmake/dos-8086-check.cmake" 2>&1) || status=1
        echo "${out#-- }"
    done
    return $status
}
for options in "${builds[@]}"; do
    read -ra args <<<"$options"
    if out=$(check_loader "$HERE/loader.asm" "${args[@]}"); then
        echo "ok [$options]:"$'\n'"$out"
    else
        fail "[$options]: $out"
    fi
done
# The ranges cover the body: a PUSHA byte planted in it (nasm's cpu 8086
# refuses the mnemonic itself) fails the check.
sed 's/^blank_fcb:$/blank_fcb:\n    db 0x60/' "$HERE/loader.asm" >"$work/planted.asm"
if out=$(check_loader "$work/planted.asm"); then
    fail "a planted PUSHA passes: $out"
elif [[ $out != *"pusha"* ]]; then
    fail "a planted PUSHA is refused without naming it: $out"
else
    echo "ok: a planted PUSHA is refused"
fi
((failures == 0))
