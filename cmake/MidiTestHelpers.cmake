# Small helpers shared by the build's folders.

# Libraries that a fuzz target exercises get coverage instrumentation in a fuzz build.
function(miditest_fuzzable target)
  if(MIDITEST_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# miditest_add_gtest(NAME SOURCES src... LIBS lib...)
function(miditest_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# Qt warns when the session has no runtime directory (as in CI shells): tests get their own.
set(MIDITEST_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/xdg-runtime)
file(MAKE_DIRECTORY ${MIDITEST_TEST_RUNTIME_DIR})
file(CHMOD ${MIDITEST_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# miditest_add_qtest(NAME SOURCES src... LIBS lib... [OWN_WARNING_CHECKS]): QtTest on the
# offscreen platform, with every Qt warning fatal so that a broken signal/slot binding fails
# the test. A test that expects some warnings (the offscreen platform cannot stack windows)
# passes OWN_WARNING_CHECKS and fails on the others itself.
function(miditest_add_qtest name)
  cmake_parse_arguments(ARG "OWN_WARNING_CHECKS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
  add_test(NAME ${name} COMMAND ${name})
  set(environment QT_QPA_PLATFORM=offscreen QT_ACCESSIBILITY=0
                  XDG_RUNTIME_DIR=${MIDITEST_TEST_RUNTIME_DIR})
  if(NOT ARG_OWN_WARNING_CHECKS)
    list(APPEND environment QT_FATAL_WARNINGS=1)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# miditest_add_fuzzer(NAME SOURCES src... LIBS lib... DICTIONARY file SEEDS dir... SECONDS n
#                     [OPTIONS libFuzzer-flag...]):
# a libFuzzer target that starts from the seed folders and mutates with the dictionary. ctest
# runs it for a bounded time; scripts/fuzz runs it for longer on every core. Both take its
# arguments from fuzzers/NAME.args in the build folder (the program, then one argument a line)
# and keep what the runs find in fuzz-corpus/NAME there for the next run.
function(miditest_add_fuzzer name)
  cmake_parse_arguments(ARG "" "DICTIONARY;SECONDS" "SOURCES;LIBS;SEEDS;OPTIONS" ${ARGN})
  if(NOT MIDITEST_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(arguments -dict=${ARG_DICTIONARY} -timeout=10 -rss_limit_mb=2048 ${ARG_OPTIONS} ${corpus} ${ARG_SEEDS})
  list(JOIN arguments "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers/${name}.args CONTENT "$<TARGET_FILE:${name}>\n${lines}\n")
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${ARG_SECONDS} -print_final_stats=1 ${arguments})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# The name the dynamic loader knows a shared library by (its SONAME: libfluidsynth.so.3, say),
# for a program that loads it at run time: found like the linker would find -l<name>, read
# from the file.
function(miditest_library_soname variable name hints)
  find_library(library_file NAMES ${name} HINTS ${hints} NO_CACHE REQUIRED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library_file} OUTPUT_VARIABLE dynamic_section
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT dynamic_section MATCHES "SONAME +([^ \n]+)")
    message(FATAL_ERROR "${library_file} names no SONAME")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
