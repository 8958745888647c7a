# llc as the link (cmake/dos-link.cmake) runs it, in one place: our own
# passes on the IR before it (dos_ir_passes) and its options; the lowering's
# whole-tree test (toolchain/lower8086/tests/whole_tree.sh) runs this file as
# a script for the passes and is given PARKDISK_LLC_OPTIONS:
#   cmake -DINPUT=IN.ll -DOUTPUT=OUT.ll -P dos-llc.cmake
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
# A module of the runtime (the floating-point helpers' long routines of
# 32- and 64-bit words) is smaller still without loop-invariant code motion
# and common subexpressions on machine code and without CodeGenPrepare,
# which all leave more values live across the routine: every helper 18,673
# bytes against 19,108 (bench/helper_size.sh).
set(PARKDISK_LLC_MODULE_OPTIONS -disable-machine-licm -disable-machine-cse -disable-cgp)

include("${CMAKE_CURRENT_LIST_DIR}/dos-zext-guard.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/dos-float-compare.cmake")

# The IR as text, as opt -S or llvm-dis writes it (INPUT.ll), to the IR llc is given (OUTPUT.ll).
function(dos_ir_passes input output)
  zext_guard("${input}" "${output}")
  float_compare("${output}" "${output}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  dos_ir_passes("${INPUT}" "${OUTPUT}")
endif()
