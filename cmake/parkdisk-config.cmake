# find_package(parkdisk): the toolkit for the target the toolchain chose.
# With the DOS toolchain file (share/parkdisk/dos-toolchain.cmake) it gives
# the DOS build's targets, otherwise the Linux build's:
#   parkdisk::toolkit        the portable toolkit and screen services
#   parkdisk::dos_runtime    DOS: start-up code, interrupt entries, PC layer
#   parkdisk::emu            Linux: the emulated PC
#   parkdisk::linux_runtime  Linux: program entry, machine options, presenter
# and the function parkdisk_add_program(NAME DOSNAME SOURCES ...).
if(PC_TARGET_DOS)
  set(_parkdisk_kind dos)
else()
  set(_parkdisk_kind linux)
endif()
if(NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/parkdisk-${_parkdisk_kind}-targets.cmake")
  set(parkdisk_FOUND FALSE)
  set(parkdisk_NOT_FOUND_MESSAGE
      "the ${_parkdisk_kind} build of parkdisk is not installed in ${CMAKE_CURRENT_LIST_DIR}")
  return()
endif()

if(_parkdisk_kind STREQUAL linux)
  include(CMakeFindDependencyMacro)
  find_dependency(Threads)
  find_dependency(PNG)
  find_dependency(ZLIB)
  find_dependency(PkgConfig)
  if(NOT TARGET PkgConfig::NCURSESW)
    pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
  endif()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/parkdisk-${_parkdisk_kind}-targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/parkdisk-program.cmake")
unset(_parkdisk_kind)
