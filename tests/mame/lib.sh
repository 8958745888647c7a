# shellcheck shell=bash
# Harness for running one DOS .COM program on MAME's IBM PC/XT-class
# machines, headless, with the free XT firmware of ../shared/xtfirmware (never
# the IBM ROMs): two more peers for the harness of tests/firmware/lib.sh,
# whose functions and results this one shares.
#
# Source it after ../common.sh, then:
#   mame_require               skip (status 77; a failure in CI) unless MAME,
#                              chdman and nasm are installed and the firmware
#                              images can be had; builds them into MAME_ROMS
#                              (default $BIN/xtfirmware) when missing
#   fw_init, fw_program FILE, fw_keys BYTES, fw_tail TEXT, fw_cursor R:C,
#   fw_disks "C:H:S ..." ARR   as in ../firmware/lib.sh; the fixed disks
#                              become CHD images on an XT-IDE card (option
#                              ROM at C800h), none for "none"
#   FW_DISPLAY=cga|mda         the display card (default cga; mda: an IBM
#                              monochrome card, 8088 only)
#   FW_COM1=PORT               COM1 (8250 at 3F8h) carried through a null
#                              modem to a peer listening on 127.0.0.1:PORT, at
#                              FW_COM1_BAUD bit/s (default 9600)
#   fw_run PEER                PEER is i8088 (driver "pc": Intel 8088,
#                              4.77 MHz) or v20 (driver "sergeysxt": NEC V20,
#                              8 MHz); a 360 KB diskette, the loader's output
#                              read from memory by run.lua. Under timeout
#                              (FW_TIMEOUT real seconds, default 60) and at
#                              most MAME_SECONDS emulated ones (default 120).
#                              Returns 0 when the loader reported an end.
#   after a run: FW_STDOUT, FW_SCREEN, FW_TRACE, FW_STATUS, FW_REPORT as in
#   ../firmware/lib.sh, and
#     MAME_TIME                file: "start S", "end S", "report S": the
#                              emulated seconds (deterministic) at which the
#                              program was started, ended, and the report
#                              was complete; the program's run time is
#                              end - start
#   mame_seconds               prints end - start of the last run (seconds,
#                              6 decimals)
#   fw_compare PEER NAME PROGRAM OPTION...
#                              as in ../firmware/lib.sh, against the Linux
#                              program with --firmware xtbios
#
# MAME's own output goes to $FW_DIR/peer.log. MAME 0.251 may crash in its Lua
# while shutting down after the run: a run is judged by its files, never by
# MAME's exit status, and no core file is written.

MAME_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$MAME_HERE/../firmware/lib.sh"
MAME=${MAME:-/usr/games/mame}
MAME_ROMS=${MAME_ROMS:-$BIN/xtfirmware}
XTFIRMWARE=${XTFIRMWARE:-$SRC/../shared/xtfirmware}

mame_require() {
    fw_require
    need_tools chdman perl
    [[ -x $MAME ]] || skip "MAME is not installed (package mame)"
    [[ -f $MAME_ROMS/pc/td20bios.bin && -f $MAME_ROMS/xtide/ide_xt.bin,v2.0.0_beta3 &&
        -f $MAME_ROMS/sergeysxt/bios-0.9-128k-1.0.bin && -f $MAME_ROMS/cga/5788005.u33 ]] && return 0
    [[ -x $XTFIRMWARE/build.sh ]] || skip "no XT firmware sources in $XTFIRMWARE"
    # One build for the tests that start at once.
    mkdir -p "$MAME_ROMS"
    (
        flock 9
        [[ -f $MAME_ROMS/cga/5788005.u33 ]] || "$XTFIRMWARE/build.sh" "$MAME_ROMS" >/dev/null
    ) 9>"$MAME_ROMS/.lock" || skip "the XT firmware does not build (see $XTFIRMWARE/build.sh)"
}

fw_floppy_i8088() {
    FW_FLOPPY_KB=360
    FW_MEMORY_OUT=1
}
fw_floppy_v20() { fw_floppy_i8088; }
fw_profile_i8088() { echo xtbios; }
fw_profile_v20() { echo xtbios; }

# mame_run DRIVER OPTION...: one run with the diskette, the fixed disks and
# the serial peer; the files of run.lua become out1 and out2.
mame_run() {
    local driver=$1
    shift
    local args=("$driver" -rompath "$MAME_ROMS" -flop1 "$FW_DIR/floppy.img"
        -video none -sound none -nothrottle -skip_gameinfo -noreadconfig
        -nvram_directory "$FW_DIR/nvram" -cfg_directory "$FW_DIR/cfg"
        -seconds_to_run "${MAME_SECONDS:-120}" -autoboot_script "$MAME_HERE/run.lua" "$@")
    local i c h s
    rm -rf "$FW_DIR/nvram" "$FW_DIR/cfg" "$FW_DIR/time"
    for i in "${!FW_DISKS[@]}"; do
        IFS=: read -r c h s <<<"${FW_DISKS[i]}"
        rm -f "$FW_DIR/hd$i.chd"
        chdman createhd -o "$FW_DIR/hd$i.chd" -chs "$c,$h,$s" -c none >>"$FW_DIR/peer.log" 2>&1
    done
    MAME_TIME=$FW_DIR/time
    local status=0
    (
        ulimit -c 0
        cd "$FW_DIR" && MAME_RUN_DIR=$FW_DIR timeout -k 5 "${FW_TIMEOUT:-60}" "$MAME" "${args[@]}" \
            >>"$FW_DIR/peer.log" 2>&1 </dev/null
    ) 2>>"$FW_DIR/peer.log" || status=$?
    if [[ ! -f $MAME_TIME ]]; then
        echo "MAME ended with status $status before the loader's report was complete" >>"$FW_DIR/peer.log"
        : >"$FW_DIR/out1"
        : >"$FW_DIR/out2"
    fi
}

# The options of the fixed disks, on an XT-IDE card in SLOT.
mame_disk_options() {
    local -n disk_options=$1
    local slot=$2
    ((${#FW_DISKS[@]} == 0)) && return
    disk_options+=("-$slot" xtide -hard1 "$FW_DIR/hd0.chd")
    ((${#FW_DISKS[@]} < 2)) || disk_options+=("-$slot:xtide:ata:1" hdd -hard2 "$FW_DIR/hd1.chd")
}

# The options of COM1's null modem (SLOT: the serial card's port 0).
mame_serial_options() {
    local -n serial_options=$1
    local slot=$2
    if [[ -z ${FW_COM1:-} ]]; then
        serial_options+=("-$slot" "")
        return
    fi
    serial_options+=("-$slot" null_modem -bitb "socket.127.0.0.1:$FW_COM1")
    mame_null_modem_cfg "$3"
}

fw_run_i8088() {
    local options=(-bios td20 -ramsize 640K -kbd "" -isa5 "" -isa1 "${FW_DISPLAY:-cga}")
    if ((${#FW_DISKS[@]} == 0)); then options+=(-isa4 ""); fi
    mame_disk_options options isa4
    mame_serial_options options isa2:com:serport0 pc
    mame_run pc "${options[@]}"
}

fw_run_v20() {
    [[ ${FW_DISPLAY:-cga} == cga ]] || { echo "fw_run v20: a CGA only" >>"$FW_DIR/peer.log"; return; }
    local options=(-bios v0.9 -ramsize 640K -kbd "" -isa1 cga -isa2:fdc_at:fdc:0 525dd -isa5 "")
    mame_disk_options options isa5
    mame_serial_options options isa4:com:serport0 sergeysxt
    mame_run sergeysxt "${options[@]}"
}

mame_seconds() { awk '$1 == "start" { s = $2 } $1 == "end" { e = $2 } END { printf "%.6f\n", e - s }' "$MAME_TIME"; }
