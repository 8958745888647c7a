# The Linux build: the portable code over the emulated PC, the host programs,
# the unit tests and the end-to-end tests.
option(SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
if(SANITIZE)
  set(SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${SANITIZER_FLAGS})
  add_link_options(${SANITIZER_FLAGS})
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

add_library(system_code STATIC ${PORTABLE_SOURCES})
target_include_directories(system_code PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(system_code PRIVATE ${WARNINGS})

file(GLOB EMU_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/emu/*.cpp)
add_library(emu STATIC ${EMU_SOURCES})
target_include_directories(emu PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(emu PRIVATE ${WARNINGS})
target_link_libraries(system_code PUBLIC emu)

file(GLOB HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/host/*.cpp)
add_library(host STATIC ${HOST_SOURCES})
target_include_directories(host PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(host PRIVATE ${WARNINGS})
target_compile_definitions(host PRIVATE PROJECT_VERSION="${PROJECT_VERSION}")
target_link_libraries(host PUBLIC system_code emu PkgConfig::NCURSESW Threads::Threads)

foreach(entry_spec IN LISTS PROGRAMS)
  string(REPLACE "|" ";" program "${entry_spec}")
  list(GET program 0 name)
  list(GET program 2 entry)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${entry})
    add_executable(${name} ${entry})
    target_compile_options(${name} PRIVATE ${WARNINGS})
    target_link_libraries(${name} PRIVATE system_code host)
  endif()
endforeach()

# The firmware probe, built for both targets from one source, for comparing
# the emulated PC with DOSBox.
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/probe/main_fwprobe.cpp)
  add_executable(fwprobe tools/probe/main_fwprobe.cpp)
  target_compile_options(fwprobe PRIVATE ${WARNINGS})
  target_link_libraries(fwprobe PRIVATE system_code host)
endif()

enable_testing()
file(GLOB UNIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(unit_tests ${UNIT_SOURCES})
target_compile_options(unit_tests PRIVATE ${WARNINGS})
target_link_libraries(unit_tests PRIVATE system_code host GTest::gtest GTest::gtest_main)
include(GoogleTest)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

# End-to-end tests: each script under tests/e2e (Linux programs) and
# tests/dosbox (the DOS programs in DOSBox, compared with the Linux ones).
set(DOS_BUILD_DIR ${CMAKE_SOURCE_DIR}/build/dos CACHE PATH "Where the DOS build put the .COM files")
foreach(kind e2e dosbox tmux freedos)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${kind}/test_*.sh)
  foreach(script IN LISTS scripts)
    get_filename_component(test_name ${script} NAME_WE)
    add_test(NAME ${kind}.${test_name} COMMAND bash ${script})
    set_tests_properties(${kind}.${test_name} PROPERTIES LABELS ${kind} TIMEOUT 300 SKIP_RETURN_CODE 77
      ENVIRONMENT "BIN=${CMAKE_BINARY_DIR};DOS_BIN=${DOS_BUILD_DIR};SRC=${CMAKE_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endforeach()

# Test-only programs run by the terminal tests (tests/tmux).
file(GLOB TEST_PROGRAM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/programs/*.cpp)
foreach(source IN LISTS TEST_PROGRAM_SOURCES)
  get_filename_component(test_program ${source} NAME_WE)
  add_executable(${test_program} ${source})
  target_compile_options(${test_program} PRIVATE ${WARNINGS})
  target_link_libraries(${test_program} PRIVATE system_code host)
endforeach()

# Fuzz targets (the fuzz preset): libFuzzer over the portable code and the emulated PC.
option(FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)
if(FUZZ)
  include(${CMAKE_SOURCE_DIR}/cmake/fuzz.cmake)
endif()
