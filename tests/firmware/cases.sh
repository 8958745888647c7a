# shellcheck shell=bash
# The cases the firmware peers share (tests/firmware on QEMU and Bochs,
# tests/mame on the 8088 and the V20). Source it; it sets:
#   PARK_CASES     "DOS_PROGRAM LINUX_PROGRAM|disks|keys|start": PARKCON.COM
#                  and PARKSCR.COM with the disks ("C:H:S ...", the first is
#                  80h; "none": a machine without any; above 1024 cylinders
#                  the BIOSes translate the geometry), the keys as printf
#                  bytes (raw console codes: \0; is F1) and the cursor at the
#                  start ("-": top left; an "@" then shows where the program
#                  left it)
#   TKDEMO_CASES   "keys|command tail": each toolkit dialog, the menu and the
#                  whole session, the tail as typed at a DOS prompt
#   PROBE_DISK_SETS  the disks of the firmware probe's runs
#   LOADER_CASES   "name|program|keys|tail|report|output": small programs
#                  (nasm lines, "\n" between them) that hold the test boot
#                  loader to its promises, the report line it must give and
#                  standard output (printf %b)

park_disk_sets=(
    "306:4:17"
    "615:4:17"
    "820:6:26"
    "1023:16:63"
    "1024:16:63"
    "4096:16:63"
    "615:4:17 820:6:26"
    "4096:16:63 306:4:17"
    "1024:16:63 1023:16:63"
    "none"
)
PARK_CASES=()
for disks in "${park_disk_sets[@]}"; do
    PARK_CASES+=("PARKCON.COM park_console|$disks||-" "PARKSCR.COM park_screen|$disks|x|-")
done
unset disks park_disk_sets
PARK_CASES+=(
    "PARKSCR.COM park_screen|615:4:17 820:6:26|\\033|-"
    "PARKSCR.COM park_screen|615:4:17 820:6:26|\\r|16:22"
    "PARKSCR.COM park_screen|306:4:17|\\0;|12:30"
)

# shellcheck disable=SC2034 # used by the scripts that source this
TKDEMO_CASES=(
    'y|YESNO "Park the heads"'
    '\033|YESNO "Park the heads"'
    'y|YESNO "A question of sixty-nine characters, one more than the box can hold!!"'
    'Fred\r|PROMPT "Your name" 20'
    '\bX\t|KEEP Name 20 old'
    'x|PROMPTAT 24 Where 10'
    '\000K\000S\000\037|EDIT 10 abc'
    'ab\000P\033|ERROR Disk'
    '|FLASH Hello'
    '|NOTICE "Hello there"'
    '|TOPNOTICE "Near the top"'
    '|WAIT Parking'
    '|BACKDROP 14 1 35'
    'b|MENU Files Open Browse Close'
    'xx\033\033\033\033yFred\r!\rLeeds\rx|'
)

# shellcheck disable=SC2034
PROBE_DISK_SETS=("615:4:17 820:6:26" "1024:16:63" "none")

# shellcheck disable=SC2034
LOADER_CASES=(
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
