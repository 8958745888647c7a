# llc's options for a DOS program's IR, in one place: the link
# (cmake/dos-link.cmake) runs `llc PARKDISK_LLC_OPTIONS INPUT -o OUTPUT`, and the
# lowering's whole-tree test (toolchain/lower8086/tests/whole_tree.sh) is
# given the same list.
#
# The options for the smallest 8086 code (measured on the three programs
# with llc-19: PARKCON -44 bytes, PARKSCR -206, TKDEMO -834 against plain
# -O2): the basic register allocator, which splits live ranges less and so
# writes fewer copies through the memory-held registers; blocks in the order
# of the source rather than placed for fall-through; common tails of 2 or
# more instructions merged; no sinking of instructions into the blocks that
# use them, no loop strength reduction (both leave more values live in
# registers), and the selection DAG scheduled for register pressure.
# One section per function and per datum, for ld's --gc-sections.
set(PARKDISK_LLC_OPTIONS
    -march=msp430
    -O2
    -regalloc=basic
    -disable-block-placement
    -tail-merge-size=2
    -disable-machine-sink
    -disable-lsr
    -pre-RA-sched=list-burr
    --function-sections
    --data-sections)
