# shellcheck shell=bash
# Harness for running one DOS .COM program on real PC firmware, headless:
# QEMU with SeaBIOS, or Bochs with its own BIOS and the LGPL VGA BIOS. The
# program runs under the test boot loader (loader.asm), which serves the
# few DOS functions the programs call and reports through two UARTs.
#
# Source it after ../common.sh, then:
#   fw_require PEER...          skip (status 77) unless runs on each PEER
#                               (qemu, bochs) can be made: the tools and the
#                               firmware files are there
#   fw_init                     fresh run: temp dir FW_DIR, removed at exit
#                               unless KEEP_FIRMWARE is set
#   fw_done                     remove the current run's folder now
#   fw_program FILE             the .COM file to run
#   fw_keys BYTES               the keys, printf-style BYTES; INT 21h 06h,
#                               07h and 08h hand them out in order
#   fw_cursor R:C               start the program with the cursor at row R,
#                               column C (from 1); when it ends, "@" is
#                               written where the cursor is (fw_compare
#                               expects it back at R:C)
#   fw_tail TEXT                the command tail (the text after the name,
#                               with its leading blank, as DOS gives it)
#   fw_disks "C:H:S ..." ARR    fixed disks of those geometries as sparse
#                               images, the first 80h ("none": no disk), and
#                               the matching --disk/--no-disks options of
#                               the Linux programs appended to the array ARR
#   fw_stack_probe [START:END ...]
#                               the next runs measure stack use (the
#                               loader's STACK_PROBE): the program segment
#                               starts filled with A5h, the ranges given
#                               (hex offsets, at most two: stacks in BSS)
#                               are filled again at the first INT 21h call,
#                               and the run leaves the segment in FW_MEMORY
#   FW_TCP1=PORT, FW_TCP2=PORT  COM1 or COM2 carried over TCP to a peer
#                               listening on 127.0.0.1:PORT; the loader then
#                               reports on COM3 (standard output) and COM4
#   fw_echo_peer COUNT          start tests/dosbox/serial_peer.py for COUNT
#                               bytes in the background: its process in
#                               FW_ECHO_PID, the port it listens on in
#                               FW_ECHO_PORT, what it says in
#                               $FW_DIR/peer.txt; returns 1 (the peer ended)
#                               when it is not listening within 10 s
#   fw_run PEER                 build the floppy and run the program under
#                               timeout (FW_TIMEOUT seconds, default 60);
#                               returns 0 when the loader reported an end.
#                               Another harness adds a peer with a function
#                               fw_run_PEER (tests/mame/lib.sh: i8088, v20),
#                               which may set FW_FLOPPY_KB (360: a 360 KB
#                               diskette) and FW_MEMORY_OUT (the loader's
#                               MEMORY_OUT) in fw_floppy_PEER, and names its
#                               --firmware profile in fw_profile_PEER
#   after a run:
#     FW_STDOUT                 file: the bytes written to standard output
#     FW_SCREEN                 file: the 4000 bytes of the text page
#     FW_MEMORY                 file: the 65536 bytes of the program segment
#                               at the end (after fw_stack_probe)
#     FW_TRACE                  file: one line per INT 13h call, as the
#                               Linux programs' --trace writes it
#     FW_STATUS                 the exit status (decimal), or empty
#     FW_REPORT                 the loader's report line ("status 01",
#                               "stop: ...", or what went wrong)
#   fw_loader_case PEER CASE [LABEL]
#                               one case of LOADER_CASES (cases.sh) on PEER
#                               (named LABEL in the lines, default PEER):
#                               prints "ok ..." when the loader gave the
#                               report line and standard output the case
#                               wants, else "FAIL ..." and returns 1
#   fw_compare PEER NAME PROGRAM OPTION...
#                               after fw_run PEER: runs the Linux PROGRAM
#                               headless with the matching --firmware, the
#                               same keys on standard input and OPTIONs;
#                               prints "ok NAME" when standard output, exit
#                               status, text page and the INT 13h calls
#                               (registers in and out) are the same, else
#                               "FAIL NAME: ..." and returns 1
#
# The emulators' own output goes to $FW_DIR/peer.log.

FW_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fw_require() {
    local peer
    need_tools nasm
    for peer in "$@"; do
        case $peer in
            qemu)
                need_tools qemu-system-i386
                [[ -f /usr/share/seabios/bios-256k.bin ]] || skip "SeaBIOS is not installed (package seabios)"
                ;;
            bochs)
                need_tools bochs
                [[ -f /usr/share/bochs/BIOS-bochs-latest ]] || skip "the Bochs BIOS is not installed (package bochsbios)"
                [[ -f /usr/share/vgabios/vgabios.bin ]] || skip "the VGA BIOS is not installed (package vgabios)"
                [[ -n $(find /usr/lib -path '*bochs/plugins*' -name '*term*' 2>/dev/null | head -1) ]] ||
                    skip "Bochs has no term display (package bochs-term)"
                ;;
        esac
    done
}

fw_init() {
    scratch_dir FW_DIR firmware KEEP_FIRMWARE
    FW_DISKS=()
    FW_TCP1=
    FW_CURSOR=
    FW_TCP2=
    FW_PROBE=()
    : >"$FW_DIR/keys.bin"
    : >"$FW_DIR/tail.txt"
}

fw_done() { scratch_done "$FW_DIR" KEEP_FIRMWARE; }

fw_program() { cp -- "$1" "$FW_DIR/program.com"; }

# shellcheck disable=SC2059 # the keys are a printf format on purpose
fw_keys() { printf -- "$1" >"$FW_DIR/keys.bin"; }

fw_cursor() { FW_CURSOR=$1; }

fw_stack_probe() {
    local range n=0
    FW_PROBE=(-DSTACK_PROBE)
    for range in "$@"; do
        n=$((n + 1))
        if ((n > 2)) || [[ ! $range =~ ^([0-9A-Fa-f]+):([0-9A-Fa-f]+)$ ]]; then
            echo "fw_stack_probe: at most two ranges START:END in hex, not '$range'" >&2
            return 1
        fi
        FW_PROBE+=("-DREGION${n}_START=0x${BASH_REMATCH[1]}" "-DREGION${n}_END=0x${BASH_REMATCH[2]}")
    done
}

fw_tail() { printf '%s' "$1" >"$FW_DIR/tail.txt"; }

fw_disks() {
    local -n linux_options=$2
    local d c h s n
    if [[ $1 == none ]]; then
        linux_options+=(--no-disks)
        return
    fi
    for d in $1; do
        n=${#FW_DISKS[@]}
        if ((n >= 2)); then
            echo "fw_disks: at most two fixed disks" >&2
            return 1
        fi
        IFS=: read -r c h s <<<"$d"
        truncate -s $((c * h * s * 512)) "$FW_DIR/hd$n.img"
        FW_DISKS+=("$d")
        linux_options+=(--disk "$d")
    done
}

fw_echo_peer() {
    python3 "$SRC/tests/dosbox/serial_peer.py" 0 "$1" "$FW_DIR/ready" 60 >"$FW_DIR/peer.txt" 2>&1 &
    FW_ECHO_PID=$!
    local n
    for n in $(seq 100); do
        [[ -f $FW_DIR/ready ]] && break
        sleep 0.1
    done
    if [[ ! -f $FW_DIR/ready ]]; then
        kill "$FW_ECHO_PID" 2>/dev/null
        return 1
    fi
    FW_ECHO_PORT=$(cat "$FW_DIR/ready")
}

# The floppy image: the loader assembled around the program, keys and tail.
fw_floppy() {
    local ports=()
    [[ -n $FW_TCP1$FW_TCP2 ]] && ports=(-DOUT_PORT=0x3E8 -DREPORT_PORT=0x2E8)
    [[ -n $FW_CURSOR ]] && ports+=(-DCURSOR_ROW="${FW_CURSOR%%:*}" -DCURSOR_COL="${FW_CURSOR##*:}")
    ports+=("${FW_PROBE[@]}")
    [[ ${FW_FLOPPY_KB:-1440} == 360 ]] && ports+=(-DFLOPPY_360)
    [[ -n ${FW_MEMORY_OUT:-} ]] && ports+=(-DMEMORY_OUT)
    if (($(stat -c %s "$FW_DIR/tail.txt") > 126)); then
        echo "fw_floppy: a command tail holds at most 126 characters" >&2
        return 1
    fi
    if (($(stat -c %s "$FW_DIR/keys.bin") > 16384)); then
        echo "fw_floppy: at most 16 KiB of keys" >&2
        return 1
    fi
    local size=$((${FW_FLOPPY_KB:-1440} * 1024))
    (cd "$FW_DIR" && nasm -f bin "${ports[@]}" -o floppy.img "$FW_HERE/loader.asm") || return 1
    if (($(stat -c %s "$FW_DIR/floppy.img") > size)); then
        echo "fw_floppy: the program does not fit on the diskette" >&2
        return 1
    fi
    truncate -s "$size" "$FW_DIR/floppy.img"
}

fw_run_qemu() {
    # shellcheck disable=SC2054 # the commas belong to QEMU's options
    local args=(-display none -nodefaults -machine pc -m 4 -cpu 486 -vga std
        -drive if=floppy,file="$FW_DIR/floppy.img",format=raw,readonly=on -boot a
        -device isa-debug-exit,iobase=0xf4,iosize=4)
    if [[ -n $FW_TCP1$FW_TCP2 ]]; then
        local line
        for line in "$FW_TCP1" "$FW_TCP2"; do
            args+=(-serial "${line:+tcp:127.0.0.1:}${line:-null}")
        done
        args+=(-serial "file:$FW_DIR/out1" -serial "file:$FW_DIR/out2")
    else
        args+=(-serial "file:$FW_DIR/out1" -serial "file:$FW_DIR/out2")
    fi
    local i c h s
    for i in "${!FW_DISKS[@]}"; do
        IFS=: read -r c h s <<<"${FW_DISKS[i]}"
        args+=(-drive "if=none,id=d$i,file=$FW_DIR/hd$i.img,format=raw"
            -device "ide-hd,drive=d$i,bus=ide.0,unit=$i,cyls=$c,heads=$h,secs=$s")
    done
    local status=0
    timeout -k 5 "${FW_TIMEOUT:-60}" qemu-system-i386 "${args[@]}" >"$FW_DIR/peer.log" 2>&1 </dev/null || status=$?
    # isa-debug-exit ends QEMU with 2 * 0 + 1.
    ((status == 1)) || echo "QEMU ended with status $status" >>"$FW_DIR/peer.log"
}

fw_run_bochs() {
    local conf=$FW_DIR/bochsrc i c h s
    local units=(master slave)
    {
        echo "megs: 4"
        echo "romimage: file=/usr/share/bochs/BIOS-bochs-latest"
        echo "vgaromimage: file=/usr/share/vgabios/vgabios.bin"
        echo "display_library: term"
        echo "cpu: count=1, ips=5000000"
        echo "clock: sync=none, time0=local"
        echo "floppya: 1_44=$FW_DIR/floppy.img, status=inserted, write_protected=1"
        echo "boot: floppy"
        for i in "${!FW_DISKS[@]}"; do
            IFS=: read -r c h s <<<"${FW_DISKS[i]}"
            echo "ata0-${units[i]}: type=disk, path=$FW_DIR/hd$i.img, mode=flat, cylinders=$c, heads=$h, spt=$s, translation=auto"
        done
        if [[ -n $FW_TCP1$FW_TCP2 ]]; then
            [[ -n $FW_TCP1 ]] && echo "com1: enabled=1, mode=socket-client, dev=127.0.0.1:$FW_TCP1"
            [[ -n $FW_TCP2 ]] && echo "com2: enabled=1, mode=socket-client, dev=127.0.0.1:$FW_TCP2"
            echo "com3: enabled=1, mode=file, dev=$FW_DIR/out1"
            echo "com4: enabled=1, mode=file, dev=$FW_DIR/out2"
        else
            echo "com1: enabled=1, mode=file, dev=$FW_DIR/out1"
            echo "com2: enabled=1, mode=file, dev=$FW_DIR/out2"
        fi
        echo "sound: waveoutdrv=dummy, waveindrv=dummy, midioutdrv=dummy"
        echo "speaker: enabled=0"
        echo "log: $FW_DIR/bochs.log"
        # The loader's shutdown request is a panic: it ends the run.
        echo "panic: action=fatal"
        echo "error: action=report"
        echo "info: action=ignore"
    } >"$conf"
    echo c >"$FW_DIR/bochs.rc"
    # The term display needs a terminal type, and its own session so that
    # it never touches the caller's terminal.
    local status=0
    (cd "$FW_DIR" && TERM=xterm timeout -k 5 "${FW_TIMEOUT:-60}" setsid -w bochs -q -f "$conf" -rc "$FW_DIR/bochs.rc" \
        >"$FW_DIR/peer.log" 2>&1 </dev/null) || status=$?
    grep -q 'Shutdown port: shutdown requested' "$FW_DIR/bochs.log" 2>/dev/null ||
        echo "Bochs ended with status $status without the loader's shutdown" >>"$FW_DIR/peer.log"
}

fw_run() {
    local peer=$1 line
    FW_STDOUT=$FW_DIR/stdout.bin
    FW_SCREEN=$FW_DIR/screen.bin
    FW_MEMORY=$FW_DIR/memory.bin
    FW_TRACE=$FW_DIR/trace.txt
    FW_STATUS=
    FW_REPORT=
    rm -f "$FW_DIR/out1" "$FW_DIR/out2"
    touch "$FW_DIR/out1" "$FW_DIR/out2"
    if ! declare -F "fw_run_$peer" >/dev/null; then
        FW_REPORT="fw_run: no peer '$peer'"
        return 1
    fi
    local FW_FLOPPY_KB=1440 FW_MEMORY_OUT=
    ! declare -F "fw_floppy_$peer" >/dev/null || "fw_floppy_$peer"
    fw_floppy || { FW_REPORT="the floppy image could not be built"; return 1; }
    "fw_run_$peer"
    cp "$FW_DIR/out1" "$FW_STDOUT"
    # The report: a line per INT 13h call, the end line, then the page.
    local skip=1
    : >"$FW_TRACE"
    while IFS= read -r line; do
        skip=$((skip + ${#line} + 1))
        [[ $line == "INT 13 "* ]] || break
        echo "$line" >>"$FW_TRACE"
        line=
    done <"$FW_DIR/out2"
    tail -c +"$skip" "$FW_DIR/out2" | head -c 4000 >"$FW_SCREEN"
    tail -c +"$((skip + 4000))" "$FW_DIR/out2" >"$FW_MEMORY"
    if [[ $line =~ ^status\ ([0-9A-F]{2})$ ]]; then
        FW_STATUS=$((16#${BASH_REMATCH[1]}))
        FW_REPORT=$line
    elif [[ -n $line ]]; then
        FW_REPORT=$line
    else
        FW_REPORT="no report from the loader: $(tail -3 "$FW_DIR/peer.log" | tr '\n' ' ')"
    fi
    local memory_size=0
    ((${#FW_PROBE[@]} == 0)) || memory_size=65536
    [[ -n $line && $(stat -c %s "$FW_SCREEN") == 4000 && $(stat -c %s "$FW_MEMORY") == "$memory_size" ]]
}

# The emulated PC's firmware profile that answers as PEER's BIOS.
fw_profile() {
    case $1 in
        qemu) echo seabios ;;
        bochs) echo bochs ;;
        *) "fw_profile_$1" ;;
    esac
}

fw_compare() {
    local peer=$1 name=$2 program=$3
    shift 3
    local status=0 cursor=()
    [[ -n $FW_CURSOR ]] && cursor=(--cursor "$FW_CURSOR")
    "$program" --headless --crlf --firmware "$(fw_profile "$peer")" --screen-dump "$FW_DIR/linux.bin" \
        --trace "$FW_DIR/linux.trace" "${cursor[@]}" "$@" <"$FW_DIR/keys.bin" >"$FW_DIR/linux.txt" 2>"$FW_DIR/linux.err" ||
        status=$?
    grep '^INT 13 ' "$FW_DIR/linux.trace" >"$FW_DIR/linux13.trace"
    if [[ -n $FW_CURSOR ]]; then
        local row=${FW_CURSOR%%:*} col=${FW_CURSOR##*:}
        printf '@' | dd of="$FW_DIR/linux.bin" bs=1 seek=$((2 * (80 * (row - 1) + col - 1))) conv=notrunc status=none
    fi
    if [[ -z $FW_STATUS ]]; then
        echo "FAIL $name: $FW_REPORT" >&2
    elif [[ $FW_STATUS != "$status" ]]; then
        echo "FAIL $name: exit status $FW_STATUS on the firmware, $status on Linux $(head -c 300 "$FW_DIR/linux.err")" >&2
    elif ! cmp -s "$FW_STDOUT" "$FW_DIR/linux.txt"; then
        echo "FAIL $name: standard output differs (firmware first):" >&2
        diff <(od -An -c "$FW_STDOUT") <(od -An -c "$FW_DIR/linux.txt") >&2
    elif ! cmp -s "$FW_SCREEN" "$FW_DIR/linux.bin"; then
        echo "FAIL $name: text page differs (offset, firmware, Linux; octal):" >&2
        cmp -l "$FW_SCREEN" "$FW_DIR/linux.bin" | head -10 >&2
    elif ! cmp -s "$FW_TRACE" "$FW_DIR/linux13.trace"; then
        echo "FAIL $name: INT 13h calls differ (firmware first):" >&2
        diff "$FW_TRACE" "$FW_DIR/linux13.trace" >&2
    else
        echo "ok $name: status $status"
        return 0
    fi
    return 1
}

fw_loader_case() {
    local peer=$1 what source keys tail want_report want_out status=0
    IFS='|' read -r what source keys tail want_report want_out <<<"$2"
    local name="${3:-$peer} [$what]"
    fw_init
    printf 'org 100h\n%b\n' "$source" >"$FW_DIR/t.asm"
    if ! nasm -f bin -o "$FW_DIR/t.com" "$FW_DIR/t.asm"; then
        echo "FAIL $name: does not assemble" >&2
        return 1
    fi
    fw_program "$FW_DIR/t.com"
    fw_keys "$keys"
    fw_tail "$tail"
    fw_run "$peer"
    if [[ $FW_REPORT != "$want_report" ]]; then
        echo "FAIL $name: report '$FW_REPORT', want '$want_report'" >&2
        status=1
    elif ! cmp -s "$FW_STDOUT" <(printf '%b' "$want_out"); then
        echo "FAIL $name: standard output '$(od -An -c "$FW_STDOUT")', want '$want_out'" >&2
        status=1
    else
        echo "ok $name: $FW_REPORT"
    fi
    fw_done
    return $status
}
