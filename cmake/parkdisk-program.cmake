# parkdisk_add_program(NAME DOSNAME SOURCES source... [LIBRARIES library...])
#
# One program from one source for the target the toolchain chose:
# - DOS (the toolchain file share/parkdisk/dos-toolchain.cmake, which sets
#   PC_TARGET_DOS): target DOSNAME.elf, the image linked at 0100h with its
#   map DOSNAME.elf.map, and DOSNAME.COM cut from it in the current binary
#   folder. The build fails when the code holds an instruction the 8086 does
#   not have (dos-8086-check.cmake).
# - Linux: target NAME, a program that runs the same code on the emulated PC
#   and takes the machine options (--disk, --keys, --screen-dump ...).
# The entry file says PC_PROGRAM(function, "NAME"). Sources are taken
# relative to the current source folder; one that does not exist stops the
# configuration. LIBRARIES are linked to the program as well (PRIVATE).
# The program's target name is left in PARKDISK_PROGRAM_TARGET.
set_property(GLOBAL PROPERTY PARKDISK_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# A build folder keeps the compiler it was first configured with: one set up
# before the DOS toolchain moved to another clang would go on compiling with
# the old one, silently. Say so instead.
if(PC_TARGET_DOS AND PARKDISK_DOS_CLANGXX AND NOT CMAKE_CXX_COMPILER STREQUAL PARKDISK_DOS_CLANGXX)
  message(FATAL_ERROR "this build folder was configured with ${CMAKE_CXX_COMPILER}, and the DOS toolchain "
                      "now uses ${PARKDISK_DOS_CLANGXX}: configure it afresh (cmake --fresh ..., or delete "
                      "${CMAKE_BINARY_DIR})")
endif()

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
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} parkdisk::toolkit parkdisk::dos_runtime)
    target_link_options(${target} PRIVATE "LINKER:-Map,$<TARGET_FILE:${target}>.map")
    # The lowering is a program of the host: made first in the source tree,
    # and a new one links the programs again.
    if(PARKDISK_LOWER8086_TARGET)
      add_dependencies(${target} ${PARKDISK_LOWER8086_TARGET})
    endif()
    separate_arguments(lower UNIX_COMMAND "${PARKDISK_LOWER8086}")
    list(GET lower -1 lower_file)
    if(IS_ABSOLUTE "${lower_file}")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${lower_file}")
    endif()
    if(PARKDISK_DOS_LINK_STEPS)
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PARKDISK_DOS_LINK_STEPS})
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${DOS_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${com}
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${PARKDISK_DOS_OBJDUMP} -DELF=$<TARGET_FILE:${target}> -DCOM=${com}
              -DNAME=${dos_name} -P ${cmake_dir}/dos-8086-check.cmake
      BYPRODUCTS ${com}
      COMMENT "Cutting ${dos_name}.COM and checking its code")
    set_target_properties(${target} PROPERTIES PARKDISK_COM_FILE ${com})
  else()
    set(target ${name})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} parkdisk::toolkit parkdisk::linux_runtime)
  endif()
  set(PARKDISK_PROGRAM_TARGET ${target} PARENT_SCOPE)
endfunction()
