# What the Linux build installs for users, and its Debian package
# (cpack -G DEB in the linux-release build): the programs in bin/, their
# manual pages (made from the programs' own help texts by
# cmake/help-to-man.sh), the DOS programs and their README.TXT from the DOS
# build (DOS_BUILD_DIR) in share/parkdisk/dos/ with the batch examples and
# the licence, docs/toolkit.md, and the copyright file; and what programs for
# DOS are built with (the DOS build's development files: headers, the
# toolkit and the DOS runtime, the linker script, the lowering, the
# toolchain file and the CMake package).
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
install(FILES ${CMAKE_SOURCE_DIR}/docs/toolkit.md DESTINATION share/doc/parkdisk COMPONENT programs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION share/doc/parkdisk COMPONENT programs)
# The DOS build's files, where it has made them (the package test checks).
foreach(dos_name IN LISTS PARKDISK_DOS_PROGRAMS)
  install(FILES ${DOS_BUILD_DIR}/${dos_name}.COM DESTINATION share/parkdisk/dos COMPONENT programs OPTIONAL)
endforeach()
# The DOS build's development files, where it has made them: in the package
# only (an install of this build alone stays the Linux build's). The inner
# install honours DESTDIR as this one does.
install(CODE "
  if(EXISTS \"${DOS_BUILD_DIR}/cmake_install.cmake\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" --install \"${DOS_BUILD_DIR}\" --component development
                            --prefix \"\${CMAKE_INSTALL_PREFIX}\" OUTPUT_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"installing the DOS build's development files failed\")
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
# The licence in Debian's machine-readable form, where Debian looks for it.
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright DESTINATION share/doc/parkdisk COMPONENT programs)

set(CPACK_PACKAGE_NAME parkdisk)
set(CPACK_PACKAGE_VENDOR "parkdisk")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fixed-disk park utility for the IBM PC and its text-window toolkit")
set(CPACK_PACKAGE_DESCRIPTION
    "park_screen and park_console park the heads of a PC's fixed disks beyond their last cylinder; \
toolkit_demo shows the text-window toolkit they carry. On Linux they run on an emulated PC in the \
terminal; the DOS .COM programs are in /usr/share/parkdisk/dos/.")
set(CPACK_PACKAGE_CONTACT "parkdisk maintainers <parkdisk@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL programs dos_development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ncurses-base")
# The screenshot font (console-data); DOSBox to run the DOS programs; the
# compilers and tools programs for DOS are built with.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "console-data, dosbox, clang-19, llvm-19, binutils")
include(CPack)
