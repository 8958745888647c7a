#!/usr/bin/env bash
# The MAME peers run the processors they are named for: CPUCHECK.COM
# (cpucheck.asm) under the test boot loader finds an Intel 8088 on "pc" and
# a NEC V20 on "sergeysxt", by PUSH SP, the shift count, AAD's base, FLAGS
# bits 12-15, 0Fh and 61h; on QEMU's 486 it finds neither and ends with
# status 1, so a MAME test cannot pass on a 386-class processor by mistake.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

mame_require
fw_require qemu
scratch_dir work cpucheck
nasm -f bin -o "$work/CPUCHECK.COM" "$HERE/cpucheck.asm" || { echo "FAIL: cpucheck.asm does not assemble" >&2; exit 1; }

# peer | the exit status | the line
cases=(
    "i8088|0|PUSH SP -2, SHL 32 0000, AAD 16 0012, FLAGS F000, 0F pops, 61 jumps: 8088"
    "v20|0|PUSH SP -2, SHL 32 0001, AAD 16 000C, FLAGS F000, 0F keeps, 61 pops: V20"
    "qemu|1|PUSH SP 0, SHL 32 0001, AAD 16 0012, FLAGS 0000, 0F faults, 61 pops: other"
)
for spec in "${cases[@]}"; do
    IFS='|' read -r peer want_status want_line <<<"$spec"
    fw_init
    fw_program "$work/CPUCHECK.COM"
    fw_run "$peer"
    line=$(tr -d '\r' <"$FW_STDOUT")
    if [[ $FW_STATUS != "$want_status" ]]; then
        fail "$peer: $FW_REPORT, want status $want_status ($line)"
    elif [[ $line != "$want_line" ]]; then
        fail "$peer: '$line', want '$want_line'"
    else
        echo "ok $peer: $line"
    fi
    fw_done
done
((failures == 0))
