# Harness for running DOS programs in DOSBox, headless, from test scripts.
#
# Source it after ../common.sh; it ends the script with "SKIP: reason" and
# status 77 (a skipped test) when dosbox is not installed. Then:
#   dosbox_init                 fresh run: temp dir, drive C: folder, HOME for
#                               DOSBox; sets DOSBOX_DIR (the run's folder) and
#                               DOSBOX_C (the folder mounted as C:). Every such
#                               folder is removed at exit unless KEEP_DOSBOX is
#                               set.
#   dosbox_done                 remove the current run's folder now
#   dosbox_machine KIND         machine= line (default svga_s3; also vgaonly,
#                               ega, cga, tandy, hercules)
#   dosbox_copy FILE...         copy files into C: (their names as they are:
#                               use 8.3 upper-case names)
#   dosbox_put NAME BYTES       write a file into C: with printf-style BYTES
#                               (e.g. a key file for redirected stdin)
#   DOSBOX_CONF_EXTRA=(LINE...) further conf sections, e.g. [serial] lines
#   dosbox_disk C:H:S           add a fixed disk of that geometry: a sparse
#                               3000 KiB image mounted with imgmount 2, the
#                               second call imgmount 3 (drives 80h, 81h)
#   dosbox_disks "C:H:S ..." ARR  the same for a list ("none": no disks), and
#                               the matching --disk/--no-disks options into ARR,
#                               with --firmware dosbox: the emulated PC's disk
#                               firmware answering as DOSBox's does
#   dosbox_cmd LINE...          add command lines to the autoexec, e.g.
#                               dosbox_cmd 'PARKCON.COM > OUT.TXT'
#                               dosbox_cmd 'PARKSCR.COM < KEYS.BIN' 'VDUMP.COM > SCR.BIN'
#   dosbox_cmd_ok NAME          after the last command, note whether it
#                               ended with status 0 in file NAME; test it
#                               after the run with dosbox_ok NAME
#   dosbox_cmd_status NAME      after the last command, note its exit status
#                               (0-255) in file NAME; after the run
#                               dosbox_status NAME prints it ("none" when
#                               the file was not written)
#   dosbox_run                  write the conf and run DOSBox under timeout
#                               (DOSBOX_TIMEOUT seconds, default 60); returns
#                               DOSBox's status (124 on time-out)
#   dosbox_file NAME            path of a file in C: after the run (DOSBox
#                               writes new files with upper-case names)
#
# Commands run with echo off, so the shell writes nothing on the screen
# between them, and the autoexec ends with exit. DOSBox's own console output
# goes to $DOSBOX_DIR/dosbox.log.

need_tools dosbox

dosbox_init() {
    scratch_dir DOSBOX_DIR dosbox KEEP_DOSBOX
    DOSBOX_C=$DOSBOX_DIR/c
    mkdir -p "$DOSBOX_C" "$DOSBOX_DIR/home"
    DOSBOX_MACHINE=svga_s3
    DOSBOX_DISKS=()
    DOSBOX_CMDS=()
    DOSBOX_CONF_EXTRA=()
}

dosbox_done() { scratch_done "$DOSBOX_DIR" KEEP_DOSBOX; }

dosbox_machine() { DOSBOX_MACHINE=$1; }

dosbox_copy() { cp -- "$@" "$DOSBOX_C/"; }

dosbox_put() { printf -- "$2" >"$DOSBOX_C/$1"; }

dosbox_disk() {
    local geometry=$1 c h s n
    IFS=: read -r c h s <<<"$geometry"
    n=${#DOSBOX_DISKS[@]}
    if ((n >= 2)); then
        echo "dosbox_disk: at most two fixed disks" >&2
        return 1
    fi
    truncate -s 3000K "$DOSBOX_DIR/hd$n.img"
    DOSBOX_DISKS+=("imgmount $((n + 2)) $DOSBOX_DIR/hd$n.img -size 512,$s,$h,$c -t hdd -fs none")
}

# The same fixed disks in DOSBox and on the emulated PC: mounts each
# geometry of the blank-separated list ("none": a machine without fixed
# disks) and appends the matching machine options to the array named $2.
dosbox_disks() {
    local -n linux_options=$2
    local d
    linux_options+=(--firmware dosbox)
    if [[ $1 == none ]]; then
        linux_options+=(--no-disks)
        return
    fi
    for d in $1; do
        dosbox_disk "$d" || return 1
        linux_options+=(--disk "$d")
    done
}

dosbox_cmd() { DOSBOX_CMDS+=("$@"); }

# The shell opens a redirection even when the IF is false, so the file always
# exists; it holds the word only when the status was 0.
dosbox_cmd_ok() { DOSBOX_CMDS+=("if not errorlevel 1 echo zero> $1"); }
dosbox_ok() { grep -q zero "$DOSBOX_C/$1" 2>/dev/null; }

# ERRORLEVEL n holds for every status of n or more: the last line of the
# batch file that fires sets the status itself. (Too long a conf stops
# DOSBox, so the lines go into a batch file, which leaves the status alone;
# SET rather than a redirection, which would empty the file when false.)
dosbox_cmd_status() {
    local n
    for ((n = 0; n < 256; n++)); do printf 'if errorlevel %d set status=%d\r\n' $n $n; done >"$DOSBOX_C/STATUS.BAT"
    printf 'echo %%status%%> %%1\r\n' >>"$DOSBOX_C/STATUS.BAT"
    DOSBOX_CMDS+=("call STATUS.BAT $1")
}
dosbox_status() {
    local status
    status=$(tr -d '\r\n ' <"$DOSBOX_C/$1" 2>/dev/null) || true
    echo "${status:-none}"
}

dosbox_run() {
    local conf=$DOSBOX_DIR/dosbox.conf line
    {
        echo "[sdl]"
        echo "fullscreen=false"
        echo "output=surface"
        echo "[dosbox]"
        echo "machine=$DOSBOX_MACHINE"
        echo "memsize=16"
        echo "[cpu]"
        echo "core=auto"
        echo "cycles=max"
        echo "[mixer]"
        echo "nosound=true"
        echo "[speaker]"
        echo "pcspeaker=false"
        for line in "${DOSBOX_CONF_EXTRA[@]}"; do echo "$line"; done
        echo "[autoexec]"
        echo "@echo off"
        for line in "${DOSBOX_DISKS[@]}"; do echo "$line"; done
        echo "mount c $DOSBOX_C"
        echo "c:"
        for line in "${DOSBOX_CMDS[@]}"; do echo "$line"; done
        echo "exit"
    } >"$conf"
    HOME=$DOSBOX_DIR/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -k 5 "${DOSBOX_TIMEOUT:-60}" dosbox -conf "$conf" -noconsole \
        >"$DOSBOX_DIR/dosbox.log" 2>&1 </dev/null
}

dosbox_file() { echo "$DOSBOX_C/$1"; }
