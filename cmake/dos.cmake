# The DOS build (toolchain cmake/dos-toolchain.cmake): the lowering as a host
# program, the DOS runtime, and through parkdisk_add_program one NAME.COM
# per program, linked as an ELF image at 0100h (kept with its map for size
# reports), checked to hold 8086 code only, then cut down to the flat .COM
# image.
# Small code whatever the build type.
add_compile_options(-Os)

# The lowering (MSP430 assembly to 8086 assembly), built for the host from
# toolchain/lower8086 before any DOS program is linked, unless another command
# was given (PARKDISK_LOWER8086).
if(PARKDISK_LOWER8086 STREQUAL PARKDISK_LOWER8086_IN_TREE)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/toolchain/lower8086/CMakeLists.txt)
    message(FATAL_ERROR "toolchain/lower8086 is missing: give the lowering with -DPARKDISK_LOWER8086=COMMAND")
  endif()
  include(ExternalProject)
  ExternalProject_Add(lower8086_host
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/toolchain/lower8086
    BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools/lower8086
    INSTALL_DIR ${CMAKE_BINARY_DIR}/host-tools
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${PARKDISK_LOWER8086_IN_TREE})
  set(PARKDISK_LOWER8086_TARGET lower8086_host)
endif()

# The DOS runtime: the start-up code, the interrupt entries, the PC layer in
# real mode, the library routines the compiler's code calls, and the linker
# script. Objects rather than an archive: the start-up code and the
# interrupt entries are reached by no call a program makes. The machine code
# (.S files) is 8086 assembly with the lowering's calling convention
# (platform/dos/registers.S); it refers to no C++ name but those given C
# names (extern "C" or asm labels, as platform/pc.h gives the PC layer's).
file(GLOB DOS_RUNTIME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp
     ${CMAKE_SOURCE_DIR}/platform/dos/*.S)
set(DOS_FLOAT_SOURCES ${CMAKE_SOURCE_DIR}/platform/dos/soft_float.cpp ${CMAKE_SOURCE_DIR}/platform/dos/float_helpers.cpp)
list(REMOVE_ITEM DOS_RUNTIME_SOURCES ${DOS_FLOAT_SOURCES})
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/com.ld)
add_library(parkdisk_dos_runtime OBJECT ${DOS_RUNTIME_SOURCES})
add_library(parkdisk::dos_runtime ALIAS parkdisk_dos_runtime)
set_target_properties(parkdisk_dos_runtime PROPERTIES EXPORT_NAME dos_runtime)
target_link_libraries(parkdisk_dos_runtime PUBLIC parkdisk_toolkit PRIVATE $<BUILD_INTERFACE:parkdisk_warnings>)
# What every program linked with it gets: small code for its own sources,
# and the .COM linker script (BSS after the file image; code, data, BSS and
# a 2 KiB stack checked to fit in the 64 KiB segment).
set(dos_linker_script_path "$<BUILD_INTERFACE:${DOS_LINKER_SCRIPT}>$<INSTALL_INTERFACE:$<INSTALL_PREFIX>/lib/parkdisk/dos/com.ld>")
target_compile_options(parkdisk_dos_runtime INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Os>)
target_link_options(parkdisk_dos_runtime INTERFACE "SHELL:-T ${dos_linker_script_path}")
set_property(TARGET parkdisk_dos_runtime APPEND PROPERTY INTERFACE_LINK_DEPENDS ${dos_linker_script_path})

# The floating-point helpers (float_helpers.cpp over soft_float.cpp; the
# helpers of the EABI's own convention are in float_calls.S): C++ made into
# an ELF object of per-routine sections, dos_float.o, lowered as a module of
# its own, so that what its code needs (the lowering's shared register saves)
# does not change a program's code. Every program links it; ld keeps the
# routines a program calls and drops the rest.
add_library(parkdisk_dos_float_code OBJECT ${DOS_FLOAT_SOURCES})
target_include_directories(parkdisk_dos_float_code PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(parkdisk_dos_float_code PRIVATE parkdisk_warnings)
target_compile_options(parkdisk_dos_float_code PRIVATE -Oz)
set(DOS_FLOAT_OBJECT ${CMAKE_BINARY_DIR}/dos_float.o)
separate_arguments(lower UNIX_COMMAND "${PARKDISK_LOWER8086}")
list(GET lower -1 lower_file)
add_custom_command(OUTPUT ${DOS_FLOAT_OBJECT}
  COMMAND ${CMAKE_COMMAND} -DLLVM_LINK=${PARKDISK_DOS_LLVM_LINK} -DOPT=${PARKDISK_DOS_OPT}
          -DLLC=${PARKDISK_DOS_LLC} "-DLOWER=${PARKDISK_LOWER8086}" -DAS=${PARKDISK_DOS_AS}
          -DLD=${PARKDISK_DOS_LD} -DNM=${PARKDISK_DOS_NM} -DOUTPUT=${DOS_FLOAT_OBJECT}
          -P ${CMAKE_SOURCE_DIR}/cmake/dos-link.cmake -- -Oz $<TARGET_OBJECTS:parkdisk_dos_float_code>
  DEPENDS $<TARGET_OBJECTS:parkdisk_dos_float_code> ${PARKDISK_DOS_LINK_STEPS}
          $<$<BOOL:${PARKDISK_LOWER8086_TARGET}>:${lower_file}>
  COMMAND_EXPAND_LISTS VERBATIM)
add_custom_target(parkdisk_dos_float DEPENDS ${DOS_FLOAT_OBJECT})
add_dependencies(parkdisk_dos_float parkdisk_dos_float_code)
if(PARKDISK_LOWER8086_TARGET)
  add_dependencies(parkdisk_dos_float ${PARKDISK_LOWER8086_TARGET})
endif()
add_dependencies(parkdisk_dos_runtime parkdisk_dos_float)
set(dos_float_object_path "$<BUILD_INTERFACE:${DOS_FLOAT_OBJECT}>$<INSTALL_INTERFACE:$<INSTALL_PREFIX>/lib/parkdisk/dos/dos_float.o>")
target_link_libraries(parkdisk_dos_runtime INTERFACE "${dos_float_object_path}")
set_property(TARGET parkdisk_dos_runtime APPEND PROPERTY INTERFACE_LINK_DEPENDS ${dos_float_object_path})
