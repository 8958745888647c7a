# The link of a DOS program (the link rule of dos-toolchain.cmake):
#   cmake -DLLVM_LINK=... -DOPT=... -DLLC=... -DLOWER=... -DAS=... -DLD=...
#         -DNM=... -DOUTPUT=NAME.elf -P dos-link.cmake -- [options] inputs...
# Inputs: bitcode objects and static libraries of bitcode (from the C++
# sources), ELF objects (from the assembly sources: start-up code, interrupt
# entries, the PC layer's machine code, the library routines). Options:
# -T SCRIPT (the linker script), -Xlinker A and -Wl,A,B (A and B to ld),
# -Os (the default) or -Oz (the whole program's optimisation: -Oz inlines
# less, which makes a large program smaller and a small one larger); other
# options are ignored (the compiler's own link flags).
#
# 1. llvm-link-19 joins the bitcode into one module;
# 2. opt-19 makes every symbol internal but program_main and those the
#    assembly objects refer to, drops what nothing reaches, and optimises the
#    whole program for size, and writes it as text (OUTPUT.ll);
# 3. the passes of dos-llc.cmake run over it (dos_ir_passes): dos-zext-guard.cmake keeps
#    llc's instruction selection from dropping a byte's zero extension
#    (OUTPUT.guarded.ll), dos-float-compare.cmake has each float and double
#    comparison of order call its helper so that a NaN gets the IEEE answer
#    (in the same file); llc-19, with the options of dos-llc.cmake, turns it
#    into MSP430 assembly (OUTPUT.msp430.s);
# 4. the lowering turns that into 8086 assembly (OUTPUT.8086.s);
# 5. as assembles it, and ld links it with the assembly objects: a 32-bit ELF
#    image at 0100h whose unused sections are dropped (the .COM file is cut
#    from it afterwards).
# The intermediate files stay next to OUTPUT for size reports and debugging.
#
# An OUTPUT that ends in .o makes a module of the runtime instead (the
# floating-point helpers, cmake/dos.cmake): steps 1 to 4 without the
# internalisation (every external routine stays), then as: an ELF object of
# per-routine sections, lowered apart from the programs that link it.

set(args)
set(seen_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(seen_separator)
    list(APPEND args "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_separator ON)
  endif()
endforeach()

set(bitcode)
set(elf_objects)
set(ld_options)
set(expect)
set(level Os)
foreach(arg IN LISTS args)
  if(expect STREQUAL "script")
    list(APPEND ld_options -T "${arg}")
    set(expect)
  elseif(expect STREQUAL "linker")
    list(APPEND ld_options "${arg}")
    set(expect)
  elseif(arg STREQUAL "-T")
    set(expect script)
  elseif(arg STREQUAL "-Xlinker")
    set(expect linker)
  elseif(arg MATCHES "^-Wl,(.*)$")
    string(REPLACE "," ";" wl "${CMAKE_MATCH_1}")
    list(APPEND ld_options ${wl})
  elseif(arg MATCHES "^-O(s|z)$")
    set(level O${CMAKE_MATCH_1})
  elseif(arg MATCHES "^-")
    # the compiler driver's options (none needed here)
  elseif(arg MATCHES "\\.(a|lib)$")
    list(APPEND bitcode "${arg}")
  elseif(EXISTS "${arg}")
    file(READ "${arg}" magic LIMIT 4 HEX)
    if(magic STREQUAL "4243c0de")
      list(APPEND bitcode "${arg}")
    elseif(magic STREQUAL "7f454c46")
      list(APPEND elf_objects "${arg}")
    else()
      message(FATAL_ERROR "${OUTPUT}: ${arg} is neither LLVM bitcode nor an ELF object")
    endif()
  else()
    message(FATAL_ERROR "${OUTPUT}: no input ${arg}")
  endif()
endforeach()

# CMake repeats static libraries for the sake of linkers that read them once;
# llvm-link takes in every member of each, so each goes in once.
list(REMOVE_DUPLICATES bitcode)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${OUTPUT}: ${what} failed (${status}):\n  ${command}")
  endif()
endfunction()

# What the assembly objects take from the C++ code stays visible.
set(keep program_main)
if(elf_objects)
  execute_process(COMMAND ${NM} -u ${elf_objects} OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OUTPUT}: ${NM} -u failed")
  endif()
  string(REGEX MATCHALL "U [^\n]+" undefined "${undefined}")
  foreach(u IN LISTS undefined)
    string(SUBSTRING "${u}" 2 -1 name)
    list(APPEND keep "${name}")
  endforeach()
  list(REMOVE_DUPLICATES keep)
endif()
list(JOIN keep "," keep)

include("${CMAKE_CURRENT_LIST_DIR}/dos-llc.cmake")

separate_arguments(lower UNIX_COMMAND "${LOWER}")
set(base "${OUTPUT}")
set(module OFF)
if(OUTPUT MATCHES "\\.o$")
  set(module ON)
endif()
run("llvm-link" ${LLVM_LINK} ${bitcode} -o ${base}.linked.bc)
# opt writes the module as text (OUTPUT.ll), which our passes read.
if(module)
  run("opt" ${OPT} "-passes=default<${level}>" -S ${base}.linked.bc -o ${base}.ll)
else()
  run("opt" ${OPT} "-passes=internalize,globaldce,default<${level}>" -internalize-public-api-list=${keep}
      -S ${base}.linked.bc -o ${base}.ll)
endif()
set(llc_options ${PARKDISK_LLC_OPTIONS})
if(module)
  list(APPEND llc_options ${PARKDISK_LLC_MODULE_OPTIONS})
endif()
dos_ir_passes(${base}.ll ${base}.guarded.ll)
run("llc" ${LLC} ${llc_options} ${base}.guarded.ll -o ${base}.msp430.s)
run("the lowering" ${lower} ${base}.msp430.s ${base}.8086.s)
# A section over 64 KiB (the text literals share one) first shows in as, as an
# offset too large for a 16-bit field: the program cannot fit the segment,
# and it gets the linker script's message.
set(object ${base}.8086.o)
if(module)
  set(object ${OUTPUT})
endif()
execute_process(COMMAND ${AS} --32 -o ${object} ${base}.8086.s RESULT_VARIABLE status ERROR_VARIABLE as_errors)
if(NOT status EQUAL 0 AND as_errors MATCHES "too large for field of 2 bytes")
  message(FATAL_ERROR "${OUTPUT}: code + data + BSS + 2 KiB stack exceed the 64 KiB segment "
                      "(a section of ${base}.8086.s is over 64 KiB)")
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "${OUTPUT}: as failed (${status}):\n${as_errors}")
endif()
if(module)
  file(REMOVE ${base}.linked.bc ${base}.ll)
  return()
endif()
run("ld" ${LD} -m elf_i386 --oformat elf32-i386 -static --gc-sections --no-warn-rwx-segments --build-id=none
    ${ld_options} -o ${OUTPUT} ${base}.8086.o ${elf_objects})
file(REMOVE ${base}.linked.bc ${base}.ll)
