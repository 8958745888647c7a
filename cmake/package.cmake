# What the Linux build installs for users, and its Debian packages
# (cpack -G DEB in the linux-release build), split as Debian splits a
# library from its programs:
# - parkdisk: the programs in bin/, their manual pages (made from the
#   programs' own help texts by cmake/help-to-man.sh), the DOS programs and
#   their README.TXT from the DOS build (DOS_BUILD_DIR) in share/parkdisk/dos/
#   with the batch examples and the licence, the copyright file and the
#   changelog;
# - parkdisk-dev: the SDK for both targets: the headers, the Linux build's
#   libraries and the DOS build's (the toolkit, the DOS runtime, the linker
#   script, the lowering, the toolchain file), the CMake package that finds
#   either, and docs/toolkit.md.
set(man_pages)
foreach(entry
    "park_screen|PARKSCR|park the heads of the fixed disks and report in a window"
    "park_console|PARKCON|park the heads of the fixed disks and report on standard output"
    "toolkit_demo|TKDEMO|show and run the dialogs of the text-window toolkit")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 program)
  list(GET entry 1 dos_name)
  list(GET entry 2 summary)
  # Installed compressed, as Debian keeps manual pages.
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/help-to-man.sh $<TARGET_FILE:${program}> ${program} ${dos_name}
            "${summary}" ${PROJECT_VERSION} ${page}
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/help-to-man.sh ${CMAKE_SOURCE_DIR}/cmake/help-to-man.awk
    COMMENT "Manual page ${program}(1)")
  list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})

install(TARGETS ${PARKDISK_PROGRAMS} RUNTIME DESTINATION bin COMPONENT programs)
install(FILES ${man_pages} DESTINATION share/man/man1 COMPONENT programs)
install(FILES ${CMAKE_SOURCE_DIR}/docs/toolkit.md DESTINATION share/doc/parkdisk-dev COMPONENT development)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION share/doc/parkdisk-dev COMPONENT development)
# The DOS build's files, where it has made them (the package test checks).
foreach(dos_name IN LISTS PARKDISK_DOS_PROGRAMS)
  install(FILES ${DOS_BUILD_DIR}/${dos_name}.COM DESTINATION share/parkdisk/dos COMPONENT programs OPTIONAL)
endforeach()
# The DOS build's development files, where it has made them: in the package
# only (an install of this build alone stays the Linux build's). The inner
# install honours DESTDIR as this one does.
# A stripped install (the package) strips the lowering, a host program the
# DOS build installs as a file.
install(CODE "
  if(EXISTS \"${DOS_BUILD_DIR}/cmake_install.cmake\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" --install \"${DOS_BUILD_DIR}\" --component development
                            --prefix \"\${CMAKE_INSTALL_PREFIX}\" OUTPUT_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"installing the DOS build's development files failed\")
    endif()
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/parkdisk/lower8086\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"stripping lib/parkdisk/lower8086 failed\")
      endif()
    endif()
  endif()" COMPONENT dos_development EXCLUDE_FROM_ALL)
# The texts of the DOS package with DOS line ends, as in the DOS package:
# README.TXT, the batch examples it describes and the licence.
include(cmake/dos-text.cmake)
set(dos_texts)
foreach(text dist/README.TXT dist/ASK.BAT dist/PARK.BAT LICENSE)
  get_filename_component(text_name ${text} NAME)
  if(text_name STREQUAL LICENSE)
    set(text_name LICENSE.TXT)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${text})
  parkdisk_dos_text(${CMAKE_SOURCE_DIR}/${text} ${CMAKE_BINARY_DIR}/dos/${text_name})
  list(APPEND dos_texts ${CMAKE_BINARY_DIR}/dos/${text_name})
endforeach()
install(FILES ${dos_texts} DESTINATION share/parkdisk/dos COMPONENT programs)
# The licence in Debian's machine-readable form and the changelog, where
# Debian looks for them: in each package's own doc folder.
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/dist/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${changelog} DESTINATION share/doc/parkdisk COMPONENT programs)
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${changelog} DESTINATION share/doc/parkdisk-dev
        COMPONENT dev_package EXCLUDE_FROM_ALL)
# What lintian reports of the SDK and why it stays: dist/lintian-overrides.
install(FILES ${CMAKE_SOURCE_DIR}/dist/lintian-overrides DESTINATION share/lintian/overrides
        RENAME parkdisk-dev COMPONENT dev_package EXCLUDE_FROM_ALL)

# The maintainer the packages name (lintian wants a mail address that can be
# reached): give the project's own with -DPARKDISK_MAINTAINER="Name <address>".
set(PARKDISK_MAINTAINER "The parkdisk developers <developers@parkdisk.org>"
    CACHE STRING "Maintainer field of the Debian packages")
set(CPACK_PACKAGE_NAME parkdisk)
set(CPACK_PACKAGE_VENDOR "The parkdisk developers")
set(CPACK_PACKAGE_CONTACT "${PARKDISK_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL programs development dos_development dev_package)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPackComponent)
cpack_add_component_group(bin)
cpack_add_component_group(dev)
cpack_add_component(programs GROUP bin)
foreach(component development dos_development dev_package)
  cpack_add_component(${component} GROUP dev)
endforeach()
# Description lines of at most 80 columns: cpack gives each a leading blank.
set(CPACK_DEBIAN_BIN_PACKAGE_NAME parkdisk)
set(CPACK_DEBIAN_BIN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_BIN_DESCRIPTION "fixed-disk park utility for the IBM PC and its text-window toolkit
park_screen and park_console park the heads of a PC's fixed disks beyond
their last cylinder; toolkit_demo shows the text-window toolkit they carry.
On Linux they run on an emulated PC in the terminal; the DOS .COM programs
are in /usr/share/parkdisk/dos/.")
# The screenshot font (console-data); DOSBox to run the DOS programs.
set(CPACK_DEBIAN_BIN_PACKAGE_SUGGESTS "console-data, dosbox")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME parkdisk-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_DEV_DESCRIPTION "text-window toolkit for the IBM PC: SDK for DOS and Linux programs
Headers, libraries and the CMake package (find_package(parkdisk),
parkdisk_add_program) to build programs on the text-window toolkit of
parkdisk from one source: DOS .COM files (8086 code through clang's 16-bit
back end) and Linux programs that run the same code on an emulated PC.")
# What a Linux build on the SDK links and configures with; the compilers and
# tools a DOS build needs.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "g++, cmake (>= 3.25), pkg-config, libncurses-dev, libpng-dev, zlib1g-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "clang-19, llvm-19, binutils")
include(CPack)
