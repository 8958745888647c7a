# shellcheck shell=bash
# Harness for running DOS programs under a real DOS kernel and shell (the
# fixtures in ../shared/freedos: KERNEL.SYS, COMMAND.COM) on SeaBIOS in QEMU,
# headless, from test scripts.
#
# Source it after ../common.sh, then:
#   freedos_require           exits the script with status 77 and one line
#                             "SKIP: reason" when the fixtures or a tool are
#                             missing (FREEDOS_FIXTURES overrides the folder)
#   freedos_init              fresh run: temp dir with the files of drive C:
#                             (FREEDOS_DIR the run's folder, FREEDOS_C the
#                             files that go onto C:); removed at exit unless
#                             KEEP_FREEDOS is set
#   freedos_copy FILE...      copy files onto C: (8.3 upper-case names;
#                             folders go on with what they hold)
#   freedos_put NAME BYTES    write a file onto C: with printf-style BYTES
#   freedos_cmd LINE...       add command lines to AUTOEXEC.BAT (run with echo
#                             off; redirect output to files on C:)
#   freedos_cmd_status NAME N after the last command: file NAME on C: gets
#                             the line N when that command's exit status
#                             (errorlevel) was N; the shell creates the file
#                             even when it was not, so test its content
#   freedos_run [MONITOR]     build the 32 MiB boot disk, boot it with an empty
#                             diskette drive A: and wait until AUTOEXEC.BAT has
#                             run to its end (FREEDOS_TIMEOUT seconds, default
#                             60); with MONITOR, QEMU's monitor listens on the
#                             socket $FREEDOS_DIR/monitor while it runs and the
#                             command MONITOR runs beside it. Returns 0 when the
#                             batch file reached its end
#   freedos_file NAME         path of a file of C: after the run (copied out of
#                             the image; an empty path when it is not there)
#   freedos_monitor CMD...    (from the MONITOR command) send monitor commands
#   freedos_screen FILE       (from the MONITOR command) the 4000 bytes of the
#                             text page at B800:0000 into FILE
#   FREEDOS_GEOMETRY          the boot disk's C:H:S, for --disk of the Linux
#                             programs
#
# The disk: an MBR with one FAT16 partition from LBA 2048 to the end, its CHS
# fields in QEMU's geometry for 32 MiB (65 cylinders, 16 heads, 63 sectors),
# the boot loader chaining to KERNEL.SYS. The batch file ends with a program
# that writes 0 to QEMU's exit port.

FREEDOS_FIXTURES=${FREEDOS_FIXTURES:-$SRC/../shared/freedos}
FREEDOS_SECTORS=65536 # 32 MiB
FREEDOS_FIRST=2048    # first sector of the partition
FREEDOS_GEOMETRY=65:16:63 # the disk as QEMU presents it (drive 80h)

freedos_require() {
    local f
    for f in KERNEL.SYS COMMAND.COM; do
        [[ -f $FREEDOS_FIXTURES/$f ]] || skip "no DOS kernel fixtures ($FREEDOS_FIXTURES/$f)"
    done
    need_tools qemu-system-i386 mcopy mkfs.fat syslinux python3
    for f in /usr/lib/syslinux/mbr/mbr.bin /usr/lib/syslinux/modules/bios/chain.c32; do
        [[ -f $f ]] || skip "no $f (Debian packages syslinux, syslinux-common)"
    done
}

freedos_init() {
    scratch_dir FREEDOS_DIR freedos KEEP_FREEDOS
    FREEDOS_C=$FREEDOS_DIR/c
    mkdir -p "$FREEDOS_C" "$FREEDOS_DIR/out"
    FREEDOS_CMDS=()
}

freedos_copy() { cp -- "$@" "$FREEDOS_C/"; }

# shellcheck disable=SC2059
freedos_put() { printf -- "$2" >"$FREEDOS_C/$1"; }

freedos_cmd() { FREEDOS_CMDS+=("$@"); }

freedos_cmd_status() {
    if (($2 == 0)); then
        FREEDOS_CMDS+=("IF NOT ERRORLEVEL 1 ECHO 0> $1")
    else
        FREEDOS_CMDS+=("IF ERRORLEVEL $2 IF NOT ERRORLEVEL $(($2 + 1)) ECHO $2> $1")
    fi
}

# Text with CR LF line ends.
freedos_crlf() { sed 's/$/\r/'; }

# The partition table entry: bootable, type 0Eh (FAT16, LBA), CHS of the first
# and last sector in 16 heads and 63 sectors per track.
freedos_mbr_entry() {
    python3 - "$FREEDOS_FIRST" "$FREEDOS_SECTORS" <<'EOF'
import struct, sys
first, total = int(sys.argv[1]), int(sys.argv[2])
def chs(lba):
    c, rest = divmod(lba, 16 * 63)
    h, s = divmod(rest, 63)
    return bytes([h, ((s + 1) & 0x3F) | ((c >> 2) & 0xC0), c & 0xFF])
entry = b'\x80' + chs(first) + b'\x0e' + chs(total - 1) + struct.pack('<II', first, total - first)
sys.stdout.buffer.write(entry + b'\0' * 48 + b'\x55\xaa')
EOF
}

freedos_image() {
    local img=$FREEDOS_DIR/disk.img f
    rm -f "$img"
    truncate -s $((FREEDOS_SECTORS * 512)) "$img"
    dd if=/usr/lib/syslinux/mbr/mbr.bin of="$img" bs=440 count=1 conv=notrunc status=none
    freedos_mbr_entry | dd of="$img" bs=1 seek=446 conv=notrunc status=none
    mkfs.fat -F 16 -h "$FREEDOS_FIRST" -g 16/63 --offset "$FREEDOS_FIRST" "$img" \
        $(((FREEDOS_SECTORS - FREEDOS_FIRST) / 2)) >/dev/null
    syslinux --install --offset $((FREEDOS_FIRST * 512)) "$img"
    printf 'DEFAULT fd\nLABEL fd\n  COM32 chain.c32\n  APPEND hd0 1 freedos=KERNEL.SYS setbpb\n' \
        >"$FREEDOS_DIR/syslinux.cfg"
    echo 'SHELL=C:\COMMAND.COM C:\ /E:1024 /P=C:\AUTOEXEC.BAT' | freedos_crlf >"$FREEDOS_DIR/CONFIG.SYS"
    {
        echo '@ECHO OFF'
        for f in "${FREEDOS_CMDS[@]}"; do echo "$f"; done
        echo 'QEMUEXIT.COM'
    } | freedos_crlf >"$FREEDOS_DIR/AUTOEXEC.BAT"
    # mov al,0 / out 0F4h,al / hlt
    printf '\260\000\346\364\364' >"$FREEDOS_DIR/QEMUEXIT.COM"
    local files=()
    shopt -s nullglob
    files=("$FREEDOS_C"/*)
    shopt -u nullglob
    MTOOLS_NO_VFAT=1 mcopy -s -i "$img@@$((FREEDOS_FIRST * 512))" \
        /usr/lib/syslinux/modules/bios/{chain,libcom32,libutil}.c32 "$FREEDOS_DIR/syslinux.cfg" \
        "$FREEDOS_FIXTURES/KERNEL.SYS" "$FREEDOS_FIXTURES/COMMAND.COM" "$FREEDOS_DIR/CONFIG.SYS" \
        "$FREEDOS_DIR/AUTOEXEC.BAT" "$FREEDOS_DIR/QEMUEXIT.COM" "${files[@]}" ::
}

freedos_run() {
    local monitor=${1:-} status pid
    freedos_image || return 1
    local args=(-display none -nodefaults -machine pc -m 16 -cpu 486 -vga std
        -drive "file=$FREEDOS_DIR/disk.img,format=raw,if=ide,index=0" -drive if=floppy,index=0
        -boot c -device isa-debug-exit,iobase=0xf4,iosize=4)
    [[ -z $monitor ]] || args+=(-monitor "unix:$FREEDOS_DIR/monitor,server,nowait")
    timeout -k 5 "${FREEDOS_TIMEOUT:-60}" qemu-system-i386 "${args[@]}" \
        >"$FREEDOS_DIR/qemu.log" 2>&1 </dev/null &
    pid=$!
    if [[ -n $monitor ]]; then
        local i=0
        while [[ ! -S $FREEDOS_DIR/monitor ]] && ((i++ < 100)); do sleep 0.05; done
        "$monitor" || echo "monitor command '$monitor' failed" >&2
    fi
    wait "$pid"
    status=$?
    # Status 1: the batch file ran to its end (0 written to the exit port).
    ((status == 1)) || { echo "QEMU ended with status $status (not the exit port)" >&2; return 1; }
}

freedos_file() {
    local out=$FREEDOS_DIR/out/$1
    [[ -f $out ]] || MTOOLS_NO_VFAT=1 mcopy -n -i "$FREEDOS_DIR/disk.img@@$((FREEDOS_FIRST * 512))" \
        "::$1" "$out" 2>/dev/null
    [[ -f $out ]] && echo "$out"
}

freedos_monitor() {
    python3 - "$FREEDOS_DIR/monitor" "$@" <<'EOF'
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
try:
    s.connect(sys.argv[1])
except OSError as e:
    sys.exit('no monitor: %s' % e)
s.settimeout(2)
def drain():
    data = b''
    try:
        while not data.endswith(b'(qemu) '):
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
    except socket.timeout:
        pass
    return data
drain()
for cmd in sys.argv[2:]:
    s.sendall(cmd.encode() + b'\n')
    drain()
EOF
}

# (The monitor reads an unquoted path as an expression.)
freedos_screen() { freedos_monitor "pmemsave 0xb8000 4000 \"$1\""; }
