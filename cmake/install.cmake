# Installation. The dos and the Linux build install into one prefix:
#   include/parkdisk/        the headers, by the paths the sources use
#                            (platform/pc.h, toolkit/message_box.h, ...)
#   lib/parkdisk/dos/        the toolkit (LLVM bitcode) and the DOS runtime
#                            for DOS, the .COM linker script, the
#                            floating-point helpers (dos_float.o)
#   lib/parkdisk/lower8086   the lowering of the DOS build, a host program
#   include/parkdisk/dos/    the C++ headers the 16-bit compiler needs
#   lib/parkdisk/linux/      the toolkit, the emulated PC and the Linux runtime
#   lib/cmake/parkdisk/      find_package(parkdisk): the targets of whichever
#                            builds are installed, parkdisk_add_program
#   share/parkdisk/          the DOS toolchain file and its link step; dos/
#                            the .COM programs
#   bin/, share/man/man1/    the Linux programs and their manual pages
# Component "development" holds the headers, libraries and CMake files;
# "programs" the programs and manual pages (what the Debian package holds).
include(CMakePackageConfigHelpers)

if(PC_TARGET_DOS)
  set(PARKDISK_KIND dos)
  set(kind_libraries parkdisk_toolkit parkdisk_dos_runtime)
else()
  set(PARKDISK_KIND linux)
  set(kind_libraries parkdisk_toolkit parkdisk_emu parkdisk_linux_runtime)
endif()
set(PARKDISK_CMAKE_DESTINATION lib/cmake/parkdisk)

install(DIRECTORY platform toolkit services DESTINATION include/parkdisk COMPONENT development
        FILES_MATCHING PATTERN "*.h" PATTERN dos EXCLUDE PATTERN host EXCLUDE)
install(TARGETS ${kind_libraries} EXPORT parkdisk-${PARKDISK_KIND}-targets COMPONENT development
        ARCHIVE DESTINATION lib/parkdisk/${PARKDISK_KIND}
        OBJECTS DESTINATION lib/parkdisk/${PARKDISK_KIND}/objects)
install(EXPORT parkdisk-${PARKDISK_KIND}-targets NAMESPACE parkdisk:: COMPONENT development
        DESTINATION ${PARKDISK_CMAKE_DESTINATION})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/parkdisk-config-version.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES cmake/parkdisk-config.cmake ${CMAKE_BINARY_DIR}/parkdisk-config-version.cmake
              cmake/parkdisk-program.cmake cmake/dos-8086-check.cmake
        DESTINATION ${PARKDISK_CMAKE_DESTINATION} COMPONENT development)
install(FILES cmake/dos-toolchain.cmake cmake/dos-link.cmake cmake/dos-zext-guard.cmake cmake/dos-float-compare.cmake
              cmake/dos-llc.cmake
        DESTINATION share/parkdisk COMPONENT development)

if(PC_TARGET_DOS)
  install(FILES ${DOS_LINKER_SCRIPT} ${DOS_FLOAT_OBJECT} DESTINATION lib/parkdisk/dos COMPONENT development)
  install(DIRECTORY platform/dos/include/ DESTINATION include/parkdisk/dos COMPONENT development)
  # The lowering this build used, as the installed toolchain's: a program
  # (the command given without arguments).
  separate_arguments(lower UNIX_COMMAND "${PARKDISK_LOWER8086}")
  list(LENGTH lower lower_words)
  if(lower_words EQUAL 1)
    install(PROGRAMS ${PARKDISK_LOWER8086} DESTINATION lib/parkdisk RENAME lower8086 COMPONENT development)
  else()
    message(WARNING "PARKDISK_LOWER8086 is a command with arguments: the installed toolchain gets no lowering")
  endif()
  foreach(dos_name IN LISTS PARKDISK_DOS_PROGRAMS)
    install(FILES ${CMAKE_BINARY_DIR}/${dos_name}.COM DESTINATION share/parkdisk/dos COMPONENT programs)
  endforeach()
else()
  include(cmake/package.cmake)
endif()
