#!/usr/bin/env bash
# TKDEMO CRITICAL under a real DOS: free space on the empty diskette drive
# A: meets a real critical error, DOS enters INT 24h, the toolkit's handler
# shows its box, waits for Esc and fails the call. On SeaBIOS this DOS
# reports the empty drive as a general failure (code 0Ch), so the box is the
# one for every code but 2. Checked:
# - while the box waits (Esc typed on the keyboard through QEMU's monitor),
#   the text page equals the Linux toolkit_demo's screen when it waits for
#   the key with --critical-error 0C;
# - standard output (the beep, the failed call's AX and carry, the flag)
#   equals that of the Linux program with --critical-error 02 and Esc, with
#   Esc typed on the keyboard and with Esc from redirected standard input;
# - the batch file goes on after the program;
# - the interrupt vectors 08h-24h and the interrupt controller's mask are
#   as they were before the program.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
freedos_require
need_dos TKDEMO.COM VECPROBE.COM
need_linux toolkit_demo

# Waits until the error box has been on the screen, unchanged, for half a
# second, keeps that screen and types Esc.
type_esc_at_box() {
    local i
    for ((i = 0; i < 60; ++i)); do
        freedos_screen "$FREEDOS_DIR/box1.bin"
        sleep 0.5
        freedos_screen "$FREEDOS_DIR/box2.bin"
        if python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(b"Problem with" not in d[0::2])' \
            "$FREEDOS_DIR/box2.bin" 2>/dev/null && cmp -s "$FREEDOS_DIR/box1.bin" "$FREEDOS_DIR/box2.bin"; then
            cp "$FREEDOS_DIR/box2.bin" "$FREEDOS_DIR/box.bin"
            freedos_monitor "sendkey esc"
            return 0
        fi
    done
    return 1
}

freedos_init
freedos_copy "$DOS_BIN/TKDEMO.COM" "$DOS_BIN/VECPROBE.COM"
freedos_put ESC.BIN '\033\033\033'
freedos_cmd 'VECPROBE > V0.TXT' 'CLS' 'TKDEMO CRITICAL > CRITKEY.TXT' 'VECPROBE > V1.TXT' \
    'TKDEMO CRITICAL < ESC.BIN > CRITFILE.TXT' 'ECHO next> NEXT.TXT' 'VECPROBE > V2.TXT'
freedos_run type_esc_at_box || fail "the batch file did not run to its end: $(cat "$FREEDOS_DIR/qemu.log")"

linux=(--headless --crlf --dos-results --firmware seabios --disk "$FREEDOS_GEOMETRY")
"$BIN/toolkit_demo" "${linux[@]}" --critical-error 02 --keys '{Esc}' CRITICAL >"$FREEDOS_DIR/linux.txt" \
    2>"$FREEDOS_DIR/linux.err"
"$BIN/toolkit_demo" "${linux[@]}" --critical-error 0C --keys '' --screen-dump "$FREEDOS_DIR/linux.bin" CRITICAL \
    >/dev/null 2>&1
want=$(od -An -c "$FREEDOS_DIR/linux.txt" | tr -s ' ')
for f in CRITKEY.TXT CRITFILE.TXT; do
    out=$(freedos_file "$f") || { fail "$f: not written"; continue; }
    cmp -s "$out" "$FREEDOS_DIR/linux.txt" ||
        fail "$f: DOS printed '$(od -An -c "$out" | tr -s ' ')', Linux '$want'"
done
if [[ ! -f $FREEDOS_DIR/box.bin ]]; then
    fail "the error box was not seen on the screen"
elif ! cmp -s "$FREEDOS_DIR/box.bin" "$FREEDOS_DIR/linux.bin"; then
    fail "the screen while the box waits differs from the Linux one"
fi
next=$(freedos_file NEXT.TXT) && [[ $(tr -d '\r\n' <"$next") == next ]] ||
    fail "the batch file did not go on after TKDEMO CRITICAL"
v0=$(freedos_file V0.TXT) && [[ $(grep -c '^VEC ' "$v0") == 29 ]] || fail "VECPROBE printed no vectors"
for f in V1.TXT V2.TXT; do
    v=$(freedos_file "$f") && cmp -s "$v0" "$v" || fail "$f: vectors or mask changed: $(diff "$v0" "$v")"
done
((failures == 0)) && echo "TKDEMO CRITICAL under DOS agrees: $(tr -d '\r\a' <"$FREEDOS_DIR/linux.txt")"
((failures == 0))
