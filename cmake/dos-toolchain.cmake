# Toolchain for the DOS .COM programs: 8086 code through clang's 16-bit back
# end. Installed as share/parkdisk/dos-toolchain.cmake for programs built on
# the toolkit:
#   cmake -DCMAKE_TOOLCHAIN_FILE=PREFIX/share/parkdisk/dos-toolchain.cmake \
#         -DCMAKE_PREFIX_PATH=PREFIX ...
#
# The route (Debian packages clang-19, llvm-19 and binutils):
# - each C++ source: clang++-19 for the MSP430, whose data layout is that of a
#   tiny-model 8086 program (16-bit int and pointers, 32-bit long,
#   little-endian, 2-byte alignment), to LLVM bitcode (the object files and
#   static libraries of this toolchain hold bitcode);
# - each assembly source (.S): clang-19 for the i386 with GNU as, which the
#   source itself puts in 16-bit mode with the 8086's instruction set
#   (.code16, .arch i8086);
# - the link (dos-link.cmake next to this file): llvm-link-19 joins the
#   bitcode, opt-19 optimises it as one program, llc-19 makes MSP430
#   assembly, the lowering (PARKDISK_LOWER8086) turns it into 8086 assembly,
#   as and ld link it with the assembly objects at 0100h; parkdisk_add_program
#   then checks the code (dos-8086-check.cmake) and cuts the .COM file.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i8086)
set(PC_TARGET_DOS ON)

# A build folder first configured with another LLVM release (the build
# moved from 14 to 19) looks for the tools afresh, rather than keep the old
# ones from its cache.
foreach(_parkdisk_tool PARKDISK_DOS_CLANG PARKDISK_DOS_CLANGXX PARKDISK_DOS_LLVM_AR PARKDISK_DOS_LLVM_RANLIB
                       PARKDISK_DOS_LLVM_LINK PARKDISK_DOS_OPT PARKDISK_DOS_LLC)
  if(DEFINED CACHE{${_parkdisk_tool}} AND NOT "$CACHE{${_parkdisk_tool}}" MATCHES "-19$")
    unset(${_parkdisk_tool} CACHE)
  endif()
endforeach()
find_program(PARKDISK_DOS_CLANG NAMES clang-19 REQUIRED)
find_program(PARKDISK_DOS_CLANGXX NAMES clang++-19 REQUIRED)
find_program(PARKDISK_DOS_LLVM_AR NAMES llvm-ar-19 REQUIRED)
find_program(PARKDISK_DOS_LLVM_RANLIB NAMES llvm-ranlib-19 REQUIRED)
find_program(PARKDISK_DOS_LLVM_LINK NAMES llvm-link-19 REQUIRED)
find_program(PARKDISK_DOS_OPT NAMES opt-19 REQUIRED)
find_program(PARKDISK_DOS_LLC NAMES llc-19 REQUIRED)
find_program(PARKDISK_DOS_AS NAMES as REQUIRED)
find_program(PARKDISK_DOS_LD NAMES ld.bfd ld REQUIRED)
find_program(PARKDISK_DOS_NM NAMES nm REQUIRED)
find_program(PARKDISK_DOS_OBJDUMP NAMES objdump REQUIRED)
find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)

set(CMAKE_C_COMPILER ${PARKDISK_DOS_CLANG})
set(CMAKE_CXX_COMPILER ${PARKDISK_DOS_CLANGXX})
set(CMAKE_ASM_COMPILER ${PARKDISK_DOS_CLANG})
set(CMAKE_C_COMPILER_TARGET msp430)
set(CMAKE_CXX_COMPILER_TARGET msp430)
set(CMAKE_ASM_COMPILER_TARGET i386-unknown-none)
set(CMAKE_AR ${PARKDISK_DOS_LLVM_AR})
set(CMAKE_RANLIB ${PARKDISK_DOS_LLVM_RANLIB})
# Nothing can be linked before the start-up code exists: test compilers by
# building a static library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The three C++ headers the freestanding 16-bit build needs (<cstdint>,
# <cstddef>, <cstdarg> over the compiler's own C headers): platform/dos/include
# in the source tree, include/parkdisk/dos in an installed prefix.
get_filename_component(_parkdisk_dos_here "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
if(EXISTS "${_parkdisk_dos_here}/../platform/dos/com.ld")
  set(_parkdisk_dos_in_tree ON)
  get_filename_component(PARKDISK_DOS_SHIM_DIR "${_parkdisk_dos_here}/../platform/dos/include" ABSOLUTE)
else()
  set(_parkdisk_dos_in_tree OFF)
  get_filename_component(PARKDISK_DOS_SHIM_DIR "${_parkdisk_dos_here}/../../include/parkdisk/dos" ABSOLUTE)
endif()

# The lowering from clang's MSP430 assembly to 8086 assembly, a host program
# (lower8086 INPUT.s OUTPUT.s): in the source tree the DOS build makes it
# first from toolchain/lower8086 (cmake/dos.cmake); an installed prefix has it in
# lib/parkdisk (installed by the DOS build and by the Linux build alike).
# Another command may be given (a list: program and its first arguments).
if(_parkdisk_dos_in_tree)
  set(PARKDISK_LOWER8086_IN_TREE "${CMAKE_BINARY_DIR}/host-tools/bin/lower8086")
  set(_parkdisk_lower_default "${PARKDISK_LOWER8086_IN_TREE}")
else()
  get_filename_component(_parkdisk_lower_default "${_parkdisk_dos_here}/../../lib/parkdisk/lower8086" ABSOLUTE)
endif()
set(PARKDISK_LOWER8086 "${_parkdisk_lower_default}" CACHE STRING
    "The lowering from MSP430 to 8086 assembly: the command, then INPUT.s OUTPUT.s")

set(DOS_CODE_FLAGS
    "-ffreestanding -fno-jump-tables -ffunction-sections -fdata-sections -DPC_TARGET_DOS -isystem ${PARKDISK_DOS_SHIM_DIR}")
set(CMAKE_C_FLAGS_INIT "${DOS_CODE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${DOS_CODE_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "-fno-integrated-as -DPC_TARGET_DOS")
# Objects are LLVM bitcode; the program is optimised as a whole when linked.
set(CMAKE_C_COMPILE_OBJECT "<CMAKE_C_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -emit-llvm -o <OBJECT> -c <SOURCE>")
set(CMAKE_CXX_COMPILE_OBJECT "<CMAKE_CXX_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -emit-llvm -o <OBJECT> -c <SOURCE>")

set(_parkdisk_dos_link
    "\"${CMAKE_COMMAND}\" \"-DLLVM_LINK=${PARKDISK_DOS_LLVM_LINK}\" \"-DOPT=${PARKDISK_DOS_OPT}\" \
\"-DLLC=${PARKDISK_DOS_LLC}\" \"-DLOWER=${PARKDISK_LOWER8086}\" \"-DAS=${PARKDISK_DOS_AS}\" \
\"-DLD=${PARKDISK_DOS_LD}\" \"-DNM=${PARKDISK_DOS_NM}\" -DOUTPUT=<TARGET> \
-P \"${_parkdisk_dos_here}/dos-link.cmake\" -- <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES>")
set(CMAKE_C_LINK_EXECUTABLE "${_parkdisk_dos_link}")
set(CMAKE_CXX_LINK_EXECUTABLE "${_parkdisk_dos_link}")
unset(_parkdisk_dos_link)
# The link's own steps (dos-link.cmake and the files it includes): a change
# of any of them links the programs again (parkdisk_add_program).
file(GLOB PARKDISK_DOS_LINK_STEPS "${_parkdisk_dos_here}/dos-*.cmake")
list(FILTER PARKDISK_DOS_LINK_STEPS EXCLUDE REGEX "/dos-(toolchain|8086-check)\\.cmake$")
unset(_parkdisk_lower_default)
