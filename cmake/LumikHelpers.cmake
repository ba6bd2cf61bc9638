# Small helpers shared by the project's CMake files.

# Warnings for every target of ours; the ci preset turns them into errors.
option(LUMIK_WARNINGS_AS_ERRORS "Treat the compiler's warnings as errors (the ci preset)" OFF)
function(lumik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(LUMIK_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A test program's own files are compiled without optimisation. What they test is the libraries'
# code, built as the product builds it; their own code is assertions and fixtures, whose templates
# take twice as long to compile at -O2 as at -O0, for no time a test run would notice.
function(lumik_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# A GoogleTest executable registered with CTest, one test a process. Every test shares the run's folder
# of rendered charts (tests/support/chart_pictures.h), which the test lumik_test_pictures empties first.
# COST orders the tests of a run when CTest has no times of its own yet (a clean build folder): the
# binaries whose tests each draw and read whole charts are given a high one, so that they start first
# and the run does not end on a long tail of them.
function(lumik_add_gtest name)
  cmake_parse_arguments(ARG "" "COST" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  lumik_warnings(${name})
  lumik_test_code(${name})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES
    ENVIRONMENT "LUMIK_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
    ENVIRONMENT_MODIFICATION "LUMIK_TEST_PICTURES=set:${LUMIK_TEST_PICTURES}"
    FIXTURES_REQUIRED lumik_test_pictures
    COST ${ARG_COST})
endfunction()

# A Qt Test executable registered with CTest, run on the offscreen platform.
function(lumik_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Test)
  lumik_warnings(${name})
  lumik_test_code(${name})
  add_test(NAME ${name} COMMAND ${name})
  # A whole binary of window tests in one process: among a run's longest, so it starts early.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" COST 20)
endfunction()
