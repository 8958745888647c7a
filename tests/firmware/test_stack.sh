#!/usr/bin/env bash
# How deep the DOS programs' stacks go, measured on real firmware (QEMU with
# SeaBIOS, Bochs with its own BIOS and the LGPL VGA BIOS, whose handlers run
# on the caller's stack and count with the program's): each run starts with the program segment poisoned (the loader's
# STACK_PROBE) and ends with it dumped; stack_use.py finds the deepest byte
# written. The promises: 2 KiB for the program's own stack (com.ld's
# com_min_stack), 1 KiB for the interrupt routines' stack, 8 KiB for the
# critical-error handler's (isr.S). The runs take the deep paths: the
# dialogs, the menu and the serial terminal of the demo's session, the
# critical-error handler entered as DOS enters it, and the serial driver
# with bytes arriving while the program waits inside "DOS" (the loader),
# where its interrupt routine gets the stack of its own.
#
# The program stack is found without help from the build. The two stacks in
# BSS are found by their symbols in NAME.elf (irq_stack, critical_stack and
# their _top): TKDEMO.COM, which installs an interrupt routine and the
# critical-error handler, must have them; PARKCON.COM and PARKSCR.COM do
# neither and have none.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

fw_require qemu bochs
need_tools python3 nm
need_dos PARKCON.COM PARKSCR.COM TKDEMO.COM

program_limit=2048
# shellcheck disable=SC2034 # read as ${!limit} below
interrupt_limit=1024
# shellcheck disable=SC2034
critical_limit=8192

# symbol NAME.elf SYMBOL: its address in hex, or nothing.
symbol() { nm "$DOS_BIN/$1" 2>/dev/null | awk -v s="$2" '$3 == s { print $1 }'; }

# The ranges to poison again and their stack_use.py arguments, for program
# NAME: in the arrays ranges and regions.
bss_stacks() {
    local elf=${1%.COM}.elf name start end limit
    ranges=()
    regions=()
    for name in irq_stack:interrupt critical_stack:critical; do
        start=$(symbol "$elf" "${name%%:*}")
        end=$(symbol "$elf" "${name%%:*}_top")
        if [[ -z $start || -z $end ]]; then
            [[ $1 != TKDEMO.COM ]] && continue
            echo "$elf names no ${name%%:*} and ${name%%:*}_top: the ${name##*:} stack cannot be found" >&2
            return 1
        fi
        limit=${name##*:}_limit
        ranges+=("$start:$end")
        regions+=("${name##*:} stack:$start:$end:${!limit}")
    done
}

# measure PEER NAME PROGRAM KEYS TAIL [DISKS]: one run; prints the figures.
# The program's exit status does not matter (MENU ends with the entry's).
measure() {
    local peer=$1 name="$1 $2" program=$3 keys=$4 tail=$5 disks=${6:-none} options=() ranges regions
    bss_stacks "$program" || { fail "$name: the stacks in BSS are not known"; return 1; }
    fw_stack_probe "${ranges[@]}" || return 1
    fw_program "$DOS_BIN/$program"
    fw_keys "$keys"
    fw_tail "$tail"
    fw_disks "$disks" options
    if ! FW_TIMEOUT=${FW_TIMEOUT:-90} fw_run "$peer" || [[ -z $FW_STATUS ]]; then
        fail "$name: $FW_REPORT"
        return 1
    fi
    local figures status=0
    figures=$(python3 "$HERE/stack_use.py" "$FW_MEMORY" "$DOS_BIN/$program" "$program_limit" "${regions[@]}") || status=$?
    if ((status != 0)); then
        fail "$name: $(echo "$figures" | paste -sd ';')"
        return 1
    fi
    echo "ok $name: $(echo "$figures" | paste -sd ';' | sed 's/;/; /g')"
}

tour='NxE\033YyIFred\rLabc\rCxS\033T\rWxy\rPxOxRxKk\rA\rBxF\033Q'
cases=(
    "PARKCON, two disks|PARKCON.COM|||615:4:17 820:6:26"
    "PARKCON /?|PARKCON.COM|| /?|none"
    "PARKSCR, two disks|PARKSCR.COM|x||615:4:17 820:6:26"
    "PARKSCR, no disk|PARKSCR.COM|x||none"
    "TKDEMO session: every dialog, the menu, the serial terminal|TKDEMO.COM|$tour||none"
    "TKDEMO MENU of 12 entries|TKDEMO.COM|\\000P\\000P\\r| MENU Files a b c d e f g h i j k l|none"
    "TKDEMO TOUR|TKDEMO.COM|xx\\033\\033\\033\\033yFred\\r!\\rLeeds\\rx| TOUR|none"
    "TKDEMO critical-error handler, fail return|TKDEMO.COM|\\033| CRITFRAME 47 2|none"
    "TKDEMO critical-error handler, printer|TKDEMO.COM|\\033| CRITFRAME 36 9|none"
)

# serial_case PEER: the serial driver, 2000 bytes at 115200 bit/s from a
# peer, echoed; while the program waits for the next one (INT 21h 06h finds
# no key) the loader waits on its own stack, so the bytes' interrupts are
# taken on the routine's stack. What is measured is the stacks, which need
# bytes to arrive, not all of them: an emulator starved by a loaded host can
# overrun the UART (the driver counts that; the serial tests check the echo).
# Status 2 when no byte came back at all (the program's wait for the first
# one ran out: the interrupt path never ran).
serial_case() {
    local peer=$1 status=0
    fw_init
    if fw_echo_peer 2000; then
        FW_TCP1=$FW_ECHO_PORT
        measure "$peer" "TKDEMO SERIAL, 2000 bytes at 115200 bit/s" TKDEMO.COM "" " SERIAL 1 115200 2000"
        if ! wait "$FW_ECHO_PID"; then
            if grep -Eq 'echo short: [1-9][0-9]* of' "$FW_DIR/peer.txt"; then
                echo "note $peer serial peer: $(cat "$FW_DIR/peer.txt")"
            elif grep -Eq 'echo short: 0 of' "$FW_DIR/peer.txt"; then
                status=2
            else
                fail "$peer serial peer: $(cat "$FW_DIR/peer.txt")"
            fi
        fi
    else
        fail "$peer: the serial peer did not start"
    fi
    fw_done
    return "$status"
}

for peer in qemu bochs; do
    for spec in "${cases[@]}"; do
        IFS='|' read -r name program keys tail disks <<<"$spec"
        fw_init
        measure "$peer" "$name" "$program" "$keys" "$tail" "$disks"
        fw_done
    done

    # No byte back once can be the host's load; twice is a fault.
    if ! serial_case "$peer"; then
        echo "note $peer: no byte of the echo came back; once more"
        serial_case "$peer" || fail "$peer serial peer: no byte of the echo came back, twice"
    fi
done
((failures == 0))
