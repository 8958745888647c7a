# Fuzz targets: each fuzz/fuzz_<name>.cpp is a libFuzzer program over the
# portable code and the emulated PC (not the terminal presenter), built with
# AddressSanitizer and UndefinedBehaviorSanitizer. fuzz/corpus/<name>/ holds
# its fixed seed corpus; ctest runs each target briefly over a copy of it.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "FUZZ needs clang (libFuzzer): use the fuzz preset")
endif()

set(FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
foreach(library parkdisk_toolkit park_code demo_code)
  target_compile_options(${library} PRIVATE ${FUZZ_COVERAGE})
endforeach()
# The emulated PC is where the code under test runs, not what is tested: its
# edges guide the fuzzer (which firmware calls and port paths an input
# reaches), but its comparisons, on the machine's own state at every port
# access and instruction boundary, would cost more than half of each run and
# teach the mutator nothing about the input.
target_compile_options(parkdisk_emu PRIVATE ${FUZZ_COVERAGE} -fno-sanitize-coverage=trace-cmp)

# The harness and the host code that needs no terminal (the option parser
# and what it calls): every host source but the program entry and the files
# that use the terminal library or the terminal guard.
file(GLOB FUZZ_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/host/*.cpp)
foreach(source IN LISTS FUZZ_HOST_SOURCES)
  file(STRINGS ${source} uses_terminal REGEX "curses|terminal_guard\\.h")
  if(uses_terminal OR source MATCHES "/run\\.cpp$")
    list(REMOVE_ITEM FUZZ_HOST_SOURCES ${source})
  endif()
endforeach()
add_library(fuzz_support STATIC ${CMAKE_SOURCE_DIR}/fuzz/support.cpp ${FUZZ_HOST_SOURCES})
target_compile_options(fuzz_support PRIVATE ${FUZZ_COVERAGE})
target_link_libraries(fuzz_support PUBLIC park_code demo_code parkdisk_toolkit Threads::Threads ZLIB::ZLIB
                                   PRIVATE parkdisk_warnings)

set(FUZZ_SECONDS 3 CACHE STRING "Seconds each fuzz target runs under ctest")
file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp)
set(FUZZ_TARGETS)
foreach(source IN LISTS FUZZ_SOURCES)
  get_filename_component(target ${source} NAME_WE)
  string(REGEX REPLACE "^fuzz_" "" name ${target})
  add_executable(${target} ${source})
  target_compile_options(${target} PRIVATE ${FUZZ_COVERAGE})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE fuzz_support parkdisk_warnings)
  list(APPEND FUZZ_TARGETS ${target})
  add_test(NAME fuzz.${name}
           COMMAND bash ${CMAKE_SOURCE_DIR}/fuzz/smoke.sh $<TARGET_FILE:${target}>
                   ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name} ${FUZZ_SECONDS})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120)
endforeach()
add_custom_target(fuzz_all DEPENDS ${FUZZ_TARGETS})
