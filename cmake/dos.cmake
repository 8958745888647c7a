# The DOS build (toolchain cmake/dos-toolchain.cmake): the DOS runtime, and
# through parkdisk_add_program one NAME.COM per program, linked as an ELF
# image at 0100h (kept with its map for size reports), then cut down to the
# flat .COM image.
# Smallest code whatever the build type (its -O flag comes earlier).
add_compile_options(-Oz)

# The DOS runtime: the start-up code, the interrupt entries, the PC layer in
# real mode, the few library routines the compiler calls, and the linker
# script. Objects rather than an archive: the start-up code and the
# interrupt entries are reached by no call a program makes, and assembly
# files (.S) call C++ functions by name (such a function, or one named only
# inside an asm string of a .cpp file, must be extern "C" and [[gnu::used]],
# or link-time optimisation drops or renames it).
file(GLOB DOS_RUNTIME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp
     ${CMAKE_SOURCE_DIR}/platform/dos/*.S)
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/com.ld)
add_library(parkdisk_dos_runtime OBJECT ${DOS_RUNTIME_SOURCES})
add_library(parkdisk::dos_runtime ALIAS parkdisk_dos_runtime)
set_target_properties(parkdisk_dos_runtime PROPERTIES EXPORT_NAME dos_runtime)
target_link_libraries(parkdisk_dos_runtime PUBLIC parkdisk_toolkit PRIVATE $<BUILD_INTERFACE:parkdisk_warnings>)
# What every program linked with it gets: the smallest code for its own
# sources, and the .COM linker script (BSS after the file image; code, data,
# BSS and a 2 KiB stack checked to fit in the 64 KiB segment).
set(dos_linker_script_path "$<BUILD_INTERFACE:${DOS_LINKER_SCRIPT}>$<INSTALL_INTERFACE:$<INSTALL_PREFIX>/lib/parkdisk/dos/com.ld>")
target_compile_options(parkdisk_dos_runtime INTERFACE -Oz)
target_link_options(parkdisk_dos_runtime INTERFACE "SHELL:-T ${dos_linker_script_path}")
set_property(TARGET parkdisk_dos_runtime APPEND PROPERTY INTERFACE_LINK_DEPENDS ${dos_linker_script_path})
