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
