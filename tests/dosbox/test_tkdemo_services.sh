#!/usr/bin/env bash
# TKDEMO.COM in DOSBox on the toolkit's services:
# - the menu (MENU, and the session without arguments) driven by keys on
#   redirected standard input: standard output and the screen VDUMP.COM
#   dumps afterwards equal those of the Linux toolkit_demo with the same keys;
# - the critical-error entry and its fail return: CRITFRAME builds the frame
#   DOS builds (DOSBox's DOS never raises INT 24h) and prints where and how
#   the call resumed; the lines equal the Linux program's;
# - the serial driver for real: DOSBox's COM1 or COM2 is a null modem to a
#   test peer on 127.0.0.1 that sends a few thousand bytes and reads back the
#   echo of TKDEMO SERIAL, complete and in order, at 9600 and 115200 baud.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
# DOSBox can ignore the first signal when it hangs.
timeout() { command timeout -k 5 "$@"; }

need_dos TKDEMO.COM VDUMP.COM
need_linux toolkit_demo


# keys (printf format) | command line
cases=(
    'b|MENU Files Open Browse Close'
    'c|MENU Files Open Browse Close'
    '\000H\000H\r|MENU Files Open Browse Close'
    '\000O\000P\r|MENU Files Open Browse Close'
    'x\033|MENU Files Open Browse Close'
    '\033|CRITFRAME 47 2'
    '\033|CRITFRAME 3C 0'
    '\033|CRITFRAME 36 2'
    '\033|CRITFRAME 0F 9'
    '\033|CRITFRAME 32 2'
    'x\033|CRITFRAME 30 C'
    'yy\000P\000P\000P\000P\000P\000P\000P\000P\000P\000P\000P\000P\000P\rxq|'
    'nxpx\033|'
    'tAbc\rwxyz\rkBob\r\000H\000H\000H\000Hxx\033|'
    'nxpxfxe\033o\033r\033yyiFred\rk\raLeeds\rl\rcxbxt\rw\rq|'
    '|CRITICAL'
    '\000O\r|MENU T a b c d e f g h i j k l m n o p q r s t'
    '\r|MENU T wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww b'
    '\r|MENU T wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww b'
)
# What the menus at the screen's edges print on DOS: 20 entries from row 1,
# texts of 72 characters from column 1; a text of 73 is refused.
edge_want=(
    '20'
    '1'
    '-1'
)

dosbox_init
dosbox_copy "$DOS_BIN/TKDEMO.COM" "$DOS_BIN/VDUMP.COM"
for i in "${!cases[@]}"; do
    IFS='|' read -r keys line <<<"${cases[$i]}"
    dosbox_put "K$i.BIN" "$keys"
    dosbox_cmd "cls" "TKDEMO.COM $line < K$i.BIN > O$i.TXT" "VDUMP.COM > D$i.BIN"
done
dosbox_run || fail "DOSBox run ended with status $?"
for i in "${!cases[@]}"; do
    IFS='|' read -r keys line <<<"${cases[$i]}"
    name="'$line' keys '$keys'"
    eval "args=($line)"
    # shellcheck disable=SC2059
    printf -- "$keys" | "$BIN/toolkit_demo" --headless --crlf --dos-results --screen-dump "$DOSBOX_DIR/lin$i.bin" "${args[@]}" \
        >"$DOSBOX_DIR/lin$i.txt" 2>"$DOSBOX_DIR/lin$i.err"
    cmp -s "$DOSBOX_DIR/lin$i.txt" "$(dosbox_file "O$i.TXT")" ||
        fail "$name: output differs: DOSBox '$(cat "$(dosbox_file "O$i.TXT")")' Linux '$(cat "$DOSBOX_DIR/lin$i.txt")'"
    cmp -s "$DOSBOX_DIR/lin$i.bin" "$(dosbox_file "D$i.BIN")" || fail "$name: screen differs"
done
# The walk through every entry of the session: no text of the demo was
# refused on DOS either (each would be noted as "REFUSED text").
for i in "${!cases[@]}"; do
    [[ ${cases[$i]} == *'|' ]] || continue
    ! grep -a REFUSED "$(dosbox_file "O$i.TXT")" >&2 || fail "session '${cases[$i]%|}': the toolkit refused a text"
done
# The critical-error frame: the lines themselves (the beep of the error box
# aside).
crit_want=(
    'AX=ffff BX=1111 CX=2222 DX=3333 SI=4444 DI=5555 CF=1 flags-CF=1 flag=1'
    'AX=ffff BX=1111 CX=2222 DX=3333 SI=4444 DI=5555 CF=1 flags-CF=1 flag=1'
    'AX=36ff BX=1111 CX=2222 DX=3333 SI=4444 DI=5555 CF=0 flags-CF=0 flag=1'
    'AX=fff BX=1111 CX=2222 DX=3333 SI=4444 DI=5555 CF=0 flags-CF=0 flag=1'
    'AX=3277 BX=1111 CX=2222 DX=3333 SI=4444 DI=5555 CF=0 flags-CF=0 flag=1'
    'AX=3077 BX=1111 CX=2222 DX=3333 SI=4444 DI=5555 CF=0 flags-CF=0 flag=1'
)
for j in "${!crit_want[@]}"; do
    got=$(tr -d '\r\007' <"$DOSBOX_DIR/lin$((j + 5)).txt" 2>/dev/null)
    [[ $got == "${crit_want[$j]}" ]] || fail "${cases[$((j + 5))]}: '$got', want '${crit_want[$j]}'"
done

for j in "${!edge_want[@]}"; do
    i=$((j + ${#cases[@]} - ${#edge_want[@]}))
    got=$(tr -d '\r' <"$(dosbox_file "O$i.TXT")" 2>/dev/null)
    [[ $got == "${edge_want[$j]}" ]] || fail "${cases[$i]}: DOS printed '$got', want '${edge_want[$j]}'"
done

dosbox_done


# serial COM BAUD COUNT: echo through DOSBox's null modem.
serial() {
    local com=$1 baud=$2 count=$3 port
    dosbox_init
    dosbox_copy "$DOS_BIN/TKDEMO.COM"
    python3 "$HERE/serial_peer.py" 0 "$count" "$DOSBOX_DIR/ready" 60 >"$DOSBOX_DIR/peer.txt" 2>&1 &
    local peer=$!
    for _ in $(seq 100); do [[ -f $DOSBOX_DIR/ready ]] && break; sleep 0.1; done
    port=$(cat "$DOSBOX_DIR/ready" 2>/dev/null) || { fail "serial peer did not start"; kill $peer; return; }
    DOSBOX_CONF_EXTRA=("[serial]" "serial$com=nullmodem server:127.0.0.1 port:$port transparent:1")
    dosbox_cmd "TKDEMO.COM SERIAL $com $baud $count > O.TXT"
    DOSBOX_TIMEOUT=90 dosbox_run || fail "COM$com at $baud: DOSBox ended with status $?"
    wait $peer || fail "COM$com at $baud: $(cat "$DOSBOX_DIR/peer.txt")"
    grep -q "^$count bytes echoed" "$(dosbox_file O.TXT)" ||
        fail "COM$com at $baud: program says '$(cat "$(dosbox_file O.TXT)")'"
    dosbox_done
}
serial 1 9600 3000
serial 1 115200 5000
serial 2 115200 2000

((failures == 0)) || { echo "$failures failures" >&2; exit 1; }
echo "all TKDEMO services cases agree"
