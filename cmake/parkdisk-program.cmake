# parkdisk_add_program(NAME DOSNAME SOURCES source... [LIBRARIES library...])
#
# One program from one source for the target the toolchain chose:
# - DOS (the toolchain file share/parkdisk/dos-toolchain.cmake, which sets
#   PC_TARGET_DOS): target DOSNAME.elf, the image linked at 0100h with its
#   map DOSNAME.elf.map, and DOSNAME.COM cut from it in the current binary
#   folder. The link fails when it pulls a helper out of libgcc.
# - Linux: target NAME, a program that runs the same code on the emulated PC
#   and takes the machine options (--disk, --keys, --screen-dump ...).
# The entry file says PC_PROGRAM(function, "NAME"). Sources are taken
# relative to the current source folder; one that does not exist stops the
# configuration. LIBRARIES are linked to the program as well (PRIVATE).
# The program's target name is left in PARKDISK_PROGRAM_TARGET.
set_property(GLOBAL PROPERTY PARKDISK_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(parkdisk_add_program name dos_name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LIBRARIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "parkdisk_add_program(${name}): unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT name MATCHES "^[A-Za-z0-9_.+-]+$")
    message(FATAL_ERROR "parkdisk_add_program(${name}): not a usable program name")
  endif()
  string(LENGTH "${dos_name}" dos_name_length)
  if(NOT dos_name MATCHES "^[A-Z0-9_-]+$" OR dos_name_length GREATER 8)
    message(FATAL_ERROR "parkdisk_add_program(${name}): DOS name '${dos_name}' is not 1 to 8 upper-case letters, digits, _ or -")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "parkdisk_add_program(${name}): no SOURCES given")
  endif()
  set(sources)
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_source_file_property(generated "${path}" GENERATED)
    if(NOT EXISTS "${path}" AND NOT generated)
      message(FATAL_ERROR "parkdisk_add_program(${name}): source ${source} does not exist (looked for ${path})")
    endif()
    list(APPEND sources "${path}")
  endforeach()

  if(PC_TARGET_DOS)
    set(target ${dos_name}.elf)
    get_property(cmake_dir GLOBAL PROPERTY PARKDISK_CMAKE_DIR)
    set(com ${CMAKE_CURRENT_BINARY_DIR}/${dos_name}.COM)
    add_executable(${target} ${sources})
    # libgcc last: its helpers resolve, and the check below refuses them.
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} parkdisk::toolkit parkdisk::dos_runtime
                                            ${DOS_LIBGCC})
    target_link_options(${target} PRIVATE "LINKER:-Map,$<TARGET_FILE:${target}>.map")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DMAP=$<TARGET_FILE:${target}>.map -DELF=$<TARGET_FILE:${target}>
              -DNAME=${dos_name} -P ${cmake_dir}/dos-link-check.cmake
      COMMAND ${DOS_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${com}
      BYPRODUCTS ${com}
      COMMENT "Cutting ${dos_name}.COM")
    set_target_properties(${target} PROPERTIES PARKDISK_COM_FILE ${com})
  else()
    set(target ${name})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} parkdisk::toolkit parkdisk::linux_runtime)
  endif()
  set(PARKDISK_PROGRAM_TARGET ${target} PARENT_SCOPE)
endfunction()
