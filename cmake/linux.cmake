# The Linux build: the toolkit over the emulated PC, the Linux runtime, the
# programs, the unit tests and the script tests.
option(SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
option(PARKDISK_TESTS "Build the unit tests and register the tests" ON)
if(SANITIZE)
  set(SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${SANITIZER_FLAGS})
  add_link_options(${SANITIZER_FLAGS})
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
find_package(Threads REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

# The emulated PC: memory, BIOS, DOS, ports, UARTs, interrupt controller; it
# implements the PC layer for the toolkit.
file(GLOB EMU_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/emu/*.cpp)
add_library(parkdisk_emu STATIC ${EMU_SOURCES})
add_library(parkdisk::emu ALIAS parkdisk_emu)
set_target_properties(parkdisk_emu PROPERTIES EXPORT_NAME emu)
target_include_directories(parkdisk_emu PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
                                               $<INSTALL_INTERFACE:include/parkdisk>)
target_link_libraries(parkdisk_emu PRIVATE $<BUILD_INTERFACE:parkdisk_warnings>)
set(PARKDISK_PC_LAYER parkdisk_emu)

# The Linux runtime: the program entry behind PC_PROGRAM, the machine
# options, the terminal presenter, key sources and dumps.
file(GLOB HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/host/*.cpp)
add_library(parkdisk_linux_runtime STATIC ${HOST_SOURCES})
add_library(parkdisk::linux_runtime ALIAS parkdisk_linux_runtime)
set_target_properties(parkdisk_linux_runtime PROPERTIES EXPORT_NAME linux_runtime)
target_compile_definitions(parkdisk_linux_runtime PRIVATE PROJECT_VERSION="${PROJECT_VERSION}")
target_link_libraries(parkdisk_linux_runtime PUBLIC parkdisk_toolkit parkdisk_emu PkgConfig::NCURSESW Threads::Threads
                                             PRIVATE PNG::PNG ZLIB::ZLIB $<BUILD_INTERFACE:parkdisk_warnings>)
# An installed sanitizer build links its users with the sanitizer runtimes.
if(SANITIZE)
  target_link_options(parkdisk_linux_runtime INTERFACE "$<INSTALL_INTERFACE:${SANITIZER_FLAGS}>")
else()
  # The programs of a build without sanitizers carry the C++ runtime and
  # libgcc: half of a start-up would otherwise go to resolving their
  # symbols.
  target_link_options(parkdisk_linux_runtime INTERFACE "$<BUILD_INTERFACE:-static-libstdc++;-static-libgcc>")
endif()
# The LeakSanitizer suppressions of platform/host/lsan.supp (the terminal
# library's memory), built into the program entry.
set(LSAN_SUPPRESSIONS_FILE ${CMAKE_SOURCE_DIR}/platform/host/lsan.supp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LSAN_SUPPRESSIONS_FILE})
file(STRINGS ${LSAN_SUPPRESSIONS_FILE} lsan_suppressions REGEX "^[a-z_]+:")
list(JOIN lsan_suppressions "\\n" lsan_suppressions)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/host/run.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             "PARKDISK_LSAN_SUPPRESSIONS=\"${lsan_suppressions}\\n\"")

# The DOS build whose .COM files and development files the Debian packages
# carry, and which the tests run.
set(DOS_BUILD_DIR ${CMAKE_SOURCE_DIR}/build/dos CACHE PATH "Where the DOS build put the .COM files")

if(NOT PARKDISK_TESTS)
  return()
endif()
# The tests link park_code and demo_code, defined after this file.
find_package(GTest REQUIRED)
enable_testing()
file(GLOB UNIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
# The DOS build's floating-point arithmetic is portable C++: tested here
# against the host's (test_soft_float.cpp).
add_executable(unit_tests ${UNIT_SOURCES} ${CMAKE_SOURCE_DIR}/platform/dos/soft_float.cpp)
target_link_libraries(unit_tests PRIVATE park_code demo_code parkdisk_linux_runtime parkdisk_warnings
                                         PNG::PNG ZLIB::ZLIB GTest::gtest GTest::gtest_main)
include(GoogleTest)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

# Script tests: each tests/<kind>/test_*.sh, labelled with its kind. A script
# that cannot run (its tool, a fixture or the DOS build missing) prints
# "SKIP: reason" and ends with status 77, which ctest counts as skipped; not
# in CI (CI=true when configured), where it is a failure as every other
# status is (tests/common.sh fails such a script there itself as well).
# SCRIPT_TEST_PROPERTIES_<kind> adds test properties for one kind.
# The package tests build a release tree of their own: alone (which also
# keeps them from sharing it at once), so that their load does not slow the
# terminal tests past their deadlines.
set(SCRIPT_TEST_PROPERTIES_package RUN_SERIAL TRUE TIMEOUT 900)
if("$ENV{CI}" STREQUAL "true")
  set(SCRIPT_TEST_SKIP)
else()
  set(SCRIPT_TEST_SKIP SKIP_RETURN_CODE 77)
endif()
foreach(kind e2e dosbox tmux firmware mame package freedos int16)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${kind}/test_*.sh)
  foreach(script IN LISTS scripts)
    get_filename_component(test_name ${script} NAME_WE)
    add_test(NAME ${kind}.${test_name} COMMAND bash ${script})
    set_tests_properties(${kind}.${test_name} PROPERTIES LABELS ${kind} TIMEOUT 300 ${SCRIPT_TEST_SKIP}
      ENVIRONMENT "BIN=${CMAKE_BINARY_DIR};DOS_BIN=${DOS_BUILD_DIR};SRC=${CMAKE_SOURCE_DIR}"
      ${SCRIPT_TEST_PROPERTIES_${kind}})
  endforeach()
endforeach()
# Both build the DOS package in the DOS build folder: one at a time.
set_tests_properties(dosbox.test_dos_package freedos.test_package PROPERTIES RESOURCE_LOCK dos_dist)

# Test-only programs run by the terminal tests (tests/tmux).
file(GLOB TEST_PROGRAM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/programs/*.cpp)
foreach(source IN LISTS TEST_PROGRAM_SOURCES)
  get_filename_component(test_program ${source} NAME_WE)
  string(TOUPPER ${test_program} dos_name)
  string(SUBSTRING ${dos_name} 0 8 dos_name)
  parkdisk_add_program(${test_program} ${dos_name} SOURCES ${source} LIBRARIES parkdisk_warnings)
endforeach()
