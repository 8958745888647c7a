#!/usr/bin/env bash
# How fast the DOS programs draw on a 4.77 MHz Intel 8088: TKDEMO.COM's
# start, dialogs, menu and line editor and PARKSCR.COM, each run under the
# test boot loader on MAME's "pc" (tests/mame/lib.sh), in emulated time, so
# the figures are the same on every run whatever the host's load. A
# benchmark, not a test: it reports figures and never fails on them.
#
#   bench/dos_speed.sh [DOS_BUILD_DIR]
#
# Each line: what was timed, the emulated milliseconds, and beside it the
# floor: the text-page bytes it wrote (each once) at the cycles a word of
# REP STOSW takes on MAME's 8088, plus the bytes it read at those of REP
# MOVSW (what a copy of the screen into the program costs at the least).
# MAME's core runs them faster than the 8088's published 14 and 25: 2048
# words filled in 5.0 ms, copied in 8.3 ms (11.6 and 19.3 cycles a word),
# so the floor takes 11 and 19. bench/dos_speed.lua
# cuts each run at the keys the program takes:
#   open     from the call (the program's start: its start-up, command tail
#            and display detection included) to the last write before the
#            first key; "own" from the phase's first access to the text page
#   close    from the closing key to the last write after it
#   move, character
#            from the key to the last write after it
#   start    TKDEMO without arguments: from the start to the first frame (its
#            menu on the backdrop), and the delay calibration in it (the
#            first to the last read of the tick count)
#   backdrop the first to the last write of the page in BACKDROP (floor:
#            the writes alone)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/.." && pwd)
DOS_BIN=${1:-${DOS_BIN:-$SRC/build/dos}}
export DOS_BIN
source "$SRC/tests/common.sh"
source "$SRC/tests/mame/lib.sh"

mame_require
for f in TKDEMO.COM PARKSCR.COM; do [[ -f $DOS_BIN/$f ]] || { echo "no $DOS_BIN/$f" >&2; exit 1; }; done

readonly clock_hz=4772727
BENCH_RUNNER_LUA=$SRC/tests/mame/run.lua
export BENCH_RUNNER_LUA

# The bench's peer: the runner's 8088 with the timing script in place of the
# runner's (the later -autoboot_script is the one MAME runs; it runs the
# runner's script itself).
fw_floppy_bench() { fw_floppy_i8088; }
fw_run_bench() {
    BENCH_KEY_NEXT=$(awk '$NF == "key_next" { print $1; exit }' "$FW_DIR/loader.map")
    BENCH_LOG=$FW_DIR/bench.log
    export BENCH_KEY_NEXT BENCH_LOG
    local options=(-bios td20 -ramsize 640K -kbd "" -isa5 "" -isa1 cga -isa2:com:serport0 "")
    if ((${#FW_DISKS[@]} == 0)); then options+=(-isa4 ""); fi
    mame_disk_options options isa4
    mame_run pc "${options[@]}" -autoboot_script "$HERE/dos_speed.lua"
}

# run PROGRAM TAIL KEYS [DISKS]: one run; leaves its phases in $log.
log=
run() {
    fw_init
    fw_program "$DOS_BIN/$1"
    fw_tail "$2"
    fw_keys "$3"
    local unused_options=()
    fw_disks "${4:-none}" unused_options
    fw_run bench || true
    log=$(mktemp)
    if [[ -f $FW_DIR/bench.log ]]; then cp "$FW_DIR/bench.log" "$log"; else : >"$log"; fi
    [[ -s $log ]] || echo "  ($1$2: no timing: $FW_REPORT)" >&2
    fw_done
}

# field PHASE NAME: a figure of a phase in the last run's log.
field() { awk -v p="$1" -v n="$2" '$1 == "phase" && $2 == p { for (i = 3; i < NF; i += 2) if ($i == n) print $(i + 1) }' "$log"; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) * 1000 }'; }
floor_ms() { awk -v w="$1" -v r="$2" -v hz=$clock_hz 'BEGIN { printf "%.1f", (int((w + 1) / 2) * 11 + int((r + 1) / 2) * 19) * 1000 / hz }'; }

# report WHAT FROM TO PHASE [writes]: a line with the span and the phase's
# floor (with "writes", of its writes alone).
report() {
    local what=$1 from=$2 to=$3 phase=$4 only=${5:-}
    if [[ -z $from || -z $to ]]; then
        printf '%-34s %9s\n' "$what" "-"
        return
    fi
    local w r
    w=$(field "$phase" written)
    r=$(field "$phase" read)
    [[ $only == writes ]] && r=0
    printf '%-34s %9s ms   floor %7s ms  (%5d B written, %5d B read)\n' "$what" "$(ms "$from" "$to")" \
        "$(floor_ms "$w" "$r")" "$w" "$r"
}

# A dialog opened by a command and closed by KEYS' first key.
dialog() {
    local name=$1 tail=$2 keys=$3
    run TKDEMO.COM "$tail" "$keys"
    report "$name open" "$(field 0 start)" "$(field 0 last)" 0
    report "$name open (own)" "$(field 0 first)" "$(field 0 last)" 0
    [[ -n $keys ]] && report "$name close" "$(field 1 start)" "$(field 1 last)" 1
    rm -f "$log"
}

echo "DOS programs on MAME's 8088 at 4.77 MHz (emulated time; floor: REP STOSW/MOVSW)"
run TKDEMO.COM "" '\x00\x50\x1b'
report "TKDEMO start to first frame" "$(field 0 start)" "$(field 0 last)" 0
printf '%-34s %9s ms\n' "  of which the delay calibration" "$(ms "$(field 0 tfirst)" "$(field 0 tlast)")"
# An extended key is two bytes, two phases: the move follows the second.
report "TKDEMO menu move (Down)" "$(field 1 start)" "$(field 2 last)" 2
rm -f "$log"

dialog NOTICE " NOTICE A notice stays on the screen" ""
dialog YESNO " YESNO Go on with it?" 'y'
dialog ERROR " ERROR Something went wrong" '\x1b'
run TKDEMO.COM " PROMPT Name: 20" 'a\r'
report "PROMPT open" "$(field 0 start)" "$(field 0 last)" 0
report "PROMPT open (own)" "$(field 0 first)" "$(field 0 last)" 0
report "PROMPT typed character" "$(field 1 start)" "$(field 1 last)" 1
report "PROMPT close" "$(field 2 start)" "$(field 2 last)" 2
rm -f "$log"
run TKDEMO.COM " MENU Pick One Two Three Four" '\x00\x50\r'
report "MENU open" "$(field 0 start)" "$(field 0 last)" 0
report "MENU open (own)" "$(field 0 first)" "$(field 0 last)" 0
report "MENU move (Down)" "$(field 1 start)" "$(field 2 last)" 2
report "MENU close" "$(field 3 start)" "$(field 3 last)" 3
rm -f "$log"
run TKDEMO.COM " BACKDROP" ""
report "BACKDROP (the page filled)" "$(field 0 wfirst)" "$(field 0 last)" 0 writes
rm -f "$log"
run PARKSCR.COM "" 'x' "615:4:17"
report "PARKSCR start to its prompt" "$(field 0 start)" "$(field 0 last)" 0
rm -f "$log"
