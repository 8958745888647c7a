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
#   MAME_THROTTLE=1            the program runs at the real machine's speed
#                              (the boot before it unthrottled): for a peer
#                              outside that keeps real time, such as the
#                              serial line's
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
#   mame_cases FUNCTION CASE...
#                              FUNCTION CASE for each CASE, MAME_JOBS
#                              (default 4) at once, output in order;
#                              failures counts those that returned non-zero
#   mame_machine_cases FUNCTION CASE...
#                              the same for each machine of MAME_MACHINES
#                              ("i8088 cga", "v20 cga", "i8088 mda") with
#                              each CASE: FUNCTION gets "PEER DISPLAY|CASE"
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
        -f $MAME_ROMS/sergeysxt/bios-0.9-128k-1.0.bin && -f $MAME_ROMS/isa_ibm_mda/5788005.u33 ]] && return 0
    [[ -x $XTFIRMWARE/build.sh ]] || skip "no XT firmware sources in $XTFIRMWARE"
    # One build for the tests that start at once. The monochrome card wants
    # the character ROM the CGA has (only pixel drawing reads it), in a
    # folder of its own.
    mkdir -p "$MAME_ROMS"
    (
        flock 9
        [[ -f $MAME_ROMS/isa_ibm_mda/5788005.u33 ]] && exit 0
        "$XTFIRMWARE/build.sh" "$MAME_ROMS" >/dev/null &&
            mkdir -p "$MAME_ROMS/isa_ibm_mda" &&
            cp "$MAME_ROMS/cga/5788005.u33" "$MAME_ROMS/isa_ibm_mda/5788005.u33"
    ) 9>"$MAME_ROMS/.lock" || skip "the XT firmware does not build (see $XTFIRMWARE/build.sh)"
}

# shellcheck disable=SC2034 # fw_run reads both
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
    rm -rf "$FW_DIR/nvram" "$FW_DIR/time"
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

# mame_cfg DRIVER PORT...: the machine's settings file in a fresh cfg folder,
# each PORT "TAG TYPE MASK DEFAULT VALUE" (decimal), as MAME writes them.
mame_cfg() {
    local driver=$1 port tag type mask default value
    shift
    rm -rf "$FW_DIR/cfg"
    mkdir -p "$FW_DIR/cfg"
    {
        echo '<?xml version="1.0"?>'
        echo '<mameconfig version="10">'
        echo "    <system name=\"$driver\">"
        echo '        <input>'
        for port in "$@"; do
            read -r tag type mask default value <<<"$port"
            echo "            <port tag=\"$tag\" type=\"$type\" mask=\"$mask\" defvalue=\"$default\" value=\"$value\" />"
        done
        echo '        </input>'
        echo '    </system>'
        echo '</mameconfig>'
    } >"$FW_DIR/cfg/$driver.cfg"
}

# The null modem's setting of its speed, for FW_COM1_BAUD, as "VALUE".
mame_baud_setting() {
    case ${FW_COM1_BAUD:-9600} in
        1200) echo 4 ;;
        2400) echo 5 ;;
        4800) echo 6 ;;
        9600) echo 7 ;;
        19200) echo 9 ;;
        38400) echo 11 ;;
        57600) echo 12 ;;
        115200) echo 13 ;;
        *) echo "mame: no null modem speed ${FW_COM1_BAUD}" >&2; return 1 ;;
    esac
}

# The options of the fixed disks, on an XT-IDE card in SLOT.
mame_disk_options() {
    local -n disk_options=$1
    local slot=$2
    ((${#FW_DISKS[@]} == 0)) && return
    disk_options+=("-$slot" xtide -hard1 "$FW_DIR/hd0.chd")
    ((${#FW_DISKS[@]} < 2)) || disk_options+=("-$slot:xtide:ata:1" hdd -hard2 "$FW_DIR/hd1.chd")
}

# The options of COM1's null modem (SLOT: the serial card's port 0), and
# its settings (8 data bits, no parity, 1 stop bit, no flow control, the
# speed) in the array named by the third argument.
mame_serial_options() {
    local -n serial_options=$1 serial_ports=$3
    local slot=$2 baud n
    if [[ -z ${FW_COM1:-} ]]; then
        serial_options+=("-$slot" "")
        return
    fi
    baud=$(mame_baud_setting) || return 1
    serial_options+=("-$slot" null_modem -bitb "socket.127.0.0.1:$FW_COM1")
    for n in RXBAUD TXBAUD; do serial_ports+=(":$slot:null_modem:RS232_$n CONFIG 255 7 $baud"); done
}

fw_run_i8088() {
    local options=(-bios td20 -ramsize 640K -kbd "" -isa5 "" -isa1 "${FW_DISPLAY:-cga}") ports=()
    if ((${#FW_DISKS[@]} == 0)); then options+=(-isa4 ""); fi
    mame_disk_options options isa4
    mame_serial_options options isa2:com:serport0 ports || return
    # The motherboard's switches 5 and 6 tell the BIOS the display: 80x25
    # colour (the default) or monochrome.
    [[ ${FW_DISPLAY:-cga} == mda ]] && ports+=(":mb:DSW0 DIPSWITCH 48 32 48")
    mame_cfg pc "${ports[@]}"
    mame_run pc "${options[@]}"
}

fw_run_v20() {
    [[ ${FW_DISPLAY:-cga} == cga ]] || { echo "fw_run v20: a CGA only" >>"$FW_DIR/peer.log"; return; }
    local options=(-bios v0.9 -ramsize 640K -kbd "" -isa1 cga -isa2:fdc_at:fdc:0 525dd -isa5 "") ports=()
    mame_disk_options options isa5
    mame_serial_options options isa4:com:serport0 ports || return
    mame_cfg sergeysxt "${ports[@]}"
    mame_run sergeysxt "${options[@]}"
}

mame_seconds() { awk '$1 == "start" { s = $2 } $1 == "end" { e = $2 } END { printf "%.6f\n", e - s }' "$MAME_TIME"; }

# The machines every comparison runs on: the peer and its display card.
MAME_MACHINES=("i8088 cga" "v20 cga" "i8088 mda")

# mame_cases FUNCTION CASE...: FUNCTION CASE for each CASE in a subshell of
# its own, MAME_JOBS (default 4) at once; their output (standard error too)
# in the cases' order; each that returns non-zero counts in $failures.
mame_cases() {
    local function=$1 spec i=0 n dir
    shift
    scratch_dir dir mame-cases
    for spec in "$@"; do
        while (($(jobs -rp | wc -l) >= ${MAME_JOBS:-4})); do wait -n; done
        (
            status=0
            "$function" "$spec" >"$dir/$i.out" 2>&1 || status=$?
            echo "$status" >"$dir/$i.status"
        ) &
        i=$((i + 1))
    done
    wait
    for ((n = 0; n < i; n++)); do
        cat "$dir/$n.out"
        [[ $(cat "$dir/$n.status" 2>/dev/null) == 0 ]] || failures=$((failures + 1))
    done
}

# mame_machine_cases FUNCTION CASE...: mame_cases over every machine of
# MAME_MACHINES with every CASE, FUNCTION getting "peer display|CASE".
mame_machine_cases() {
    local function=$1 machine spec cases=()
    shift
    for machine in "${MAME_MACHINES[@]}"; do
        for spec in "$@"; do cases+=("$machine|$spec"); done
    done
    mame_cases "$function" "${cases[@]}"
}
