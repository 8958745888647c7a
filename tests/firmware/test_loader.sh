#!/usr/bin/env bash
# The test boot loader keeps its promises on both firmwares: small .COM
# programs see the command tail and the keys in order, the exit status and
# standard output come out as written, standard error on the screen,
# vectors set are read back, the
# Ctrl-Break flag is kept, the drive calls find no drive, and a call
# the loader does not serve stops the run with a line that names it.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

fw_require qemu bochs

# Name | the program (nasm lines, "\n" between them) | keys | command tail |
# the loader's report line | standard output (printf %b).
cases=(
    'the tail, a near RET|mov ah, 40h\nmov bx, 1\nmov cl, [80h]\nxor ch, ch\nmov dx, 81h\nint 21h\nmov dl, [81h + 5]\nmov ah, 2\nint 21h\nret||  A b|status 00|  A b\r'
    'keys in order|mov ah, 7\nint 21h\nmov dl, al\nmov ah, 6\nint 21h\nmov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\nmov ah, 6\nmov dl, 0FFh\nint 21h\njz none\nmov dl, al\nmov ah, 2\nint 21h\nnone: mov ax, 4C05h\nint 21h|a\0b||status 05|a\0b'
    'a poll past the keys|mov ah, 6\nmov dl, 0FFh\nint 21h\nmov ah, 2\nmov dl, al\nint 21h\nmov ah, 6\nmov dl, 0FFh\nint 21h\nmov al, 0\njz none\nmov al, 1\nnone: mov ah, 4Ch\nint 21h|x||status 00|x'
    'a key past the keys|mov ah, 7\nint 21h\nmov ah, 7\nint 21h\nint 20h|q||stop: no key left|'
    'vectors, the version|mov ax, 2560h\nmov dx, 1234h\nint 21h\nmov ax, 3560h\nint 21h\nmov ax, es\nmov cx, ds\nsub ax, cx\nsub bx, 1234h\nor ax, bx\nmov si, ax\nmov ah, 30h\nint 21h\nor si, cx\nadd bx, 100h\nor si, bx\njnz bad\nmov ah, 4Ch\nint 21h\nbad: mov ax, 4CFFh\nint 21h|||status 05|'
    'Ctrl-Break flag|mov ax, 3301h\nmov dl, 1\nint 21h\nmov ax, 3300h\nmov dl, 7\nint 21h\nmov al, dl\nmov ah, 4Ch\nint 21h|||status 01|'
    'Ctrl-Break subfunction|mov ax, 3306h\nint 21h\nint 20h|||stop: INT 21h AX=3306h not served|'
    'handle 2 on the screen|mov ah, 2\nxor bh, bh\nxor dx, dx\nint 10h\nmov ah, 40h\nmov bx, 2\nmov cx, 1\nmov dx, text\nint 21h\nmov ah, 2\nxor bh, bh\nxor dx, dx\nint 10h\nmov ah, 8\nint 10h\nmov dl, al\nmov ah, 2\nint 21h\nint 20h\ntext: db 69|||status 00|E'
    'handle 3|mov ah, 40h\nmov bx, 3\nmov cx, 1\nmov dx, 100h\nint 21h\nint 20h|||stop: handle 0003h not served|'
    'Ctrl-Break flag, no drives|mov ax, 3300h\nint 21h\nmov ah, 2\nadd dl, 30h\nint 21h\nmov ax, 3301h\nmov dl, 0\nint 21h\nmov ax, 3300h\nint 21h\nmov ah, 2\nadd dl, 30h\nint 21h\nmov ax, 3600h\nmov dx, 1\nint 21h\ncmp ax, 0FFFFh\njne bad\nmov ax, 1C00h\nint 21h\ncmp al, 0FFh\njne bad\nmov ax, 3200h\nint 21h\ncmp al, 0FFh\njne bad\nmov ax, 4700h\nint 21h\njnc bad\ncmp ax, 0Fh\njne bad\nint 20h\nbad: mov ax, 4C01h\nint 21h|||status 00|10'
    'a function not served|mov ah, 2\nmov dl, 2Ah\nint 21h\nmov ax, 0FF12h\nint 21h\nint 20h|||stop: INT 21h AX=FF12h not served|*'
)

failures=0
for peer in qemu bochs; do
    for spec in "${cases[@]}"; do
        IFS='|' read -r what source keys tail want_report want_out <<<"$spec"
        name="$peer [$what]"
        fw_init
        printf 'org 100h\n%b\n' "$source" >"$FW_DIR/t.asm"
        nasm -f bin -o "$FW_DIR/t.com" "$FW_DIR/t.asm" || { echo "FAIL $name: does not assemble" >&2; failures=$((failures + 1)); continue; }
        fw_program "$FW_DIR/t.com"
        fw_keys "$keys"
        fw_tail "$tail"
        fw_run "$peer"
        if [[ $FW_REPORT != "$want_report" ]]; then
            echo "FAIL $name: report '$FW_REPORT', want '$want_report'" >&2
            failures=$((failures + 1))
        elif ! cmp -s "$FW_STDOUT" <(printf '%b' "$want_out"); then
            echo "FAIL $name: standard output '$(od -An -c "$FW_STDOUT")', want '$want_out'" >&2
            failures=$((failures + 1))
        else
            echo "ok $name: $FW_REPORT"
        fi
        fw_done
    done
done
((failures == 0))
