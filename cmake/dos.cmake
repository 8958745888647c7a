# The DOS build: one NAME.COM per program whose entry file exists, plus the
# test tools (VDUMP.COM, FWPROBE.COM, VECPROBE.COM). Each program is linked
# as an ELF image at 0100h (kept with its map for size reports), then cut
# down to the flat .COM image.
# Smallest code whatever the build type (its -O flag comes earlier).
add_compile_options(-Oz)
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/com.ld)
file(GLOB DOS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp
     ${CMAKE_SOURCE_DIR}/platform/dos/*.S)

add_library(dos_system_code OBJECT ${PORTABLE_SOURCES} ${DOS_SOURCES})
target_include_directories(dos_system_code PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(dos_system_code PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${WARNINGS}>)

# Linked through the compiler driver, which runs the link-time optimisation
# and then ld (-m elf_i386, --gc-sections) with the .COM linker script.
# Assembly files (.S) may call C++ functions by name; a function named only
# inside an asm string of a .cpp file must be extern "C" and [[gnu::used]],
# or link-time optimisation drops or renames it. The
# ELF image keeps its symbols and a map for bench/size.sh; the .COM file is
# cut from it.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> -Oz -static -no-pie -Wl,-m,elf_i386 -Wl,--gc-sections \
-Wl,--no-warn-rwx-segments -Wl,--build-id=none -Wl,--oformat,elf32-i386 -T ${DOS_LINKER_SCRIPT} \
-Wl,-Map,<TARGET>.map <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

set(DOS_TOOLS
    "vdump|VDUMP|tools/vdump/main_vdump.cpp"
    "fwprobe|FWPROBE|tools/probe/main_fwprobe.cpp"
    "vecprobe|VECPROBE|tools/probe/main_vecprobe.cpp")

foreach(entry_spec IN LISTS PROGRAMS DOS_TOOLS)
  string(REPLACE "|" ";" program "${entry_spec}")
  list(GET program 1 dos_name)
  list(GET program 2 entry)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${entry})
    add_executable(${dos_name}.elf ${entry} $<TARGET_OBJECTS:dos_system_code>)
    target_include_directories(${dos_name}.elf PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(${dos_name}.elf PRIVATE ${WARNINGS})
    target_link_libraries(${dos_name}.elf PRIVATE ${DOS_LIBGCC})
    set_target_properties(${dos_name}.elf PROPERTIES LINK_DEPENDS ${DOS_LINKER_SCRIPT})
    add_custom_command(TARGET ${dos_name}.elf POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DMAP=$<TARGET_FILE:${dos_name}.elf>.map -DELF=$<TARGET_FILE:${dos_name}.elf>
              -DNAME=${dos_name} -P ${CMAKE_SOURCE_DIR}/cmake/dos-link-check.cmake
      COMMAND ${DOS_OBJCOPY} -O binary $<TARGET_FILE:${dos_name}.elf> ${CMAKE_BINARY_DIR}/${dos_name}.COM
      BYPRODUCTS ${CMAKE_BINARY_DIR}/${dos_name}.COM
      COMMENT "Cutting ${dos_name}.COM")
  endif()
endforeach()
