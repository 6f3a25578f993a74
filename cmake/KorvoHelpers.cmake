# Shared compile settings and the helpers every folder uses to declare its targets.

# Warnings stop the project's own builds (tests/run-all turns that on); elsewhere another compiler
# or optimisation level may warn where ours does not, and must not stop a user's build.
add_library(korvo_warnings INTERFACE)
target_compile_options(korvo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers $<$<BOOL:${KORVO_WARNINGS_AS_ERRORS}>:-Werror>
  # GCC 12 at -O3 takes a text inserted before another in libstdc++'s string concatenation for an
  # overlapping copy that cannot happen (its known -Wrestrict false positive): left out of Release
  # builds there, so they stop on real faults only.
  $<$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)

if(KORVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KORVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KORVO_FUZZ needs clang (for example -DCMAKE_CXX_COMPILER=clang++-19)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# korvo_test_time_limit(<variable> <seconds>): the limit of a case that takes that long in the
# optimised build, in this build.
function(korvo_test_time_limit variable seconds)
  if(KORVO_SANITIZE)
    math(EXPR seconds "${seconds} * 3")
  endif()
  set(${variable} ${seconds} PARENT_SCOPE)
endfunction()

# korvo_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [RESOURCE_LOCK <resource>] [TIMEOUT <s>])
# A GoogleTest program whose cases CTest lists one by one. Cases of programs that name the same
# resource (a shared display, say) never run at once. Each case has its own time-out, far above
# what a healthy case needs on a loaded machine (60 s unless TIMEOUT says otherwise, three times
# that in the sanitizer build, which runs a case two to three times slower), so a hang fails
# within minutes under the case's name instead of at the CI limit. The case is told its limit
# (KORVO_TEST_TIME_LIMIT), by which the tests' helpers end its waits
# (korvo/testing/case_time.hpp): a case whose waits add up past it fails at the wait it is in,
# with that wait's message, rather than being killed with nothing said.
function(korvo_add_test name)
  cmake_parse_arguments(T "" "RESOURCE_LOCK;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT KORVO_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} korvo_warnings korvo_test_scratch GTest::gtest GTest::gtest_main
    Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The test programs' own files are most of the optimised build's compile time: -O1 builds them
  # about a quarter faster. The programs the end-to-end cases start stay optimised as users get
  # them; the sanitizer build runs every case unoptimised anyway.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
  target_compile_definitions(${name} PRIVATE
    KORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  korvo_test_time_limit(limit ${T_TIMEOUT})
  set(props TIMEOUT ${limit} ENVIRONMENT KORVO_TEST_TIME_LIMIT=${limit})
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# korvo_add_fuzzer(<name> SOURCES ... [LIBS ...] [SEEDS <dir>...])
# A libFuzzer target, built only in the fuzz build, run by CTest for KORVO_FUZZ_SECONDS.
function(korvo_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT KORVO_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} korvo_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY korvo_fuzzers ${name})
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/corpus-${name})
  file(MAKE_DIRECTORY ${corpus})
  set(seeds "")
  if(F_SEEDS)
    set(seeds ${F_SEEDS})
  endif()
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${KORVO_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10
            -print_final_stats=1 ${corpus} ${seeds})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# korvo_add_bench(<name> SOURCES ... [LIBS ...])
function(korvo_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KORVO_BUILD_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} korvo_warnings benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # The benchmarks' own helpers (bench/*.hpp), also for the ones that live beside their program.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_compile_definitions(${name} PRIVATE
    KORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()
