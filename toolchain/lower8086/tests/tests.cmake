# The tests of lower8086 (included by its CMakeLists.txt):
# - lower8086_tests (GoogleTest, label unit): the form table (every form run
#   under Unicorn and compared with an MSP430 model), the model's own table,
#   the parser's and the analysis' cases, whole sequences clang writes;
# - lower8086.whole_tree (label unit): every portable source of the tree
#   compiled for the MSP430, lowered and assembled for the 8086.
# main_lower_diff.cpp here is the source of the differential program
# (LOWDIFF.COM and the Linux lower_diff), a program of the tree
# (CMakeLists.txt), compared by tests/dosbox/test_lower_diff.sh and
# tests/mame/test_programs.sh.
find_package(GTest REQUIRED)
find_path(UNICORN_INCLUDE_DIR unicorn/unicorn.h REQUIRED)
find_library(UNICORN_LIBRARY unicorn REQUIRED)
find_program(LOWER8086_AS as REQUIRED)
find_program(LOWER8086_LD ld REQUIRED)
find_program(LOWER8086_OBJCOPY objcopy REQUIRED)
find_program(LOWER8086_NM nm REQUIRED)
enable_testing()
include(GoogleTest)

set(dir ${CMAKE_CURRENT_LIST_DIR})
add_executable(lower8086_tests ${dir}/msp430_model.cpp ${dir}/harness.cpp ${dir}/form_table_test.cpp
                               ${dir}/model_test.cpp ${dir}/parser_test.cpp ${dir}/sequence_test.cpp)
target_include_directories(lower8086_tests PRIVATE ${dir} ${UNICORN_INCLUDE_DIR})
target_compile_definitions(lower8086_tests PRIVATE LOWER8086_AS="${LOWER8086_AS}" LOWER8086_LD="${LOWER8086_LD}"
                                                   LOWER8086_OBJCOPY="${LOWER8086_OBJCOPY}" LOWER8086_NM="${LOWER8086_NM}")
target_link_libraries(lower8086_tests PRIVATE lower8086_core ${UNICORN_LIBRARY} GTest::gtest GTest::gtest_main
                                              ${lower8086_warnings})
# (FormTable.CoversTheTree runs from the whole-tree test, with its list of forms.)
gtest_discover_tests(lower8086_tests TEST_FILTER -FormTable.CoversTheTree DISCOVERY_TIMEOUT 60
                     PROPERTIES LABELS unit TIMEOUT 300)

# The tree's sources: found from here in the tree (toolchain/lower8086/tests);
# llc's options and the passes before it: the link's (cmake/dos-llc.cmake).
get_filename_component(lower8086_tree ${dir}/../../.. ABSOLUTE)
include(${lower8086_tree}/cmake/dos-llc.cmake)
add_test(NAME lower8086.whole_tree COMMAND bash ${dir}/whole_tree.sh $<TARGET_FILE:lower8086> ${lower8086_tree}
                                           --tests $<TARGET_FILE:lower8086_tests> --cmake ${CMAKE_COMMAND}
                                           -- ${PARKDISK_LLC_OPTIONS})
set_tests_properties(lower8086.whole_tree PROPERTIES LABELS unit TIMEOUT 300 SKIP_RETURN_CODE 77)
