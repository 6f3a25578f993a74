# Configures the tree with no options but those that keep it small, and checks the compiled
# endpoint setting: the environment override is off unless the build asks for it.
#   cmake -DSOURCE_DIR=<tree> -DSCRATCH_DIR=<empty or disposable dir> -DGENERATOR=<generator> -P default_build.cmake
file(REMOVE_RECURSE "${SCRATCH_DIR}")
set(small -DKORVO_BUILD_TESTS=OFF -DKORVO_BUILD_BENCH=OFF -DKORVO_BUILD_LAUNCHER=OFF)

function(expect_override expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}" -G "${GENERATOR}" ${small} ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configure ${ARGN} failed:\n${out}\n${err}")
  endif()
  file(READ "${SCRATCH_DIR}/error-tracking/compiled_dsn.cpp" generated)
  string(FIND "${generated}" "dsn_environment_override_enabled() { return ${expected}; }" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "configured with '${ARGN}', the override is not ${expected}:\n${generated}")
  endif()
endfunction()

expect_override(false)
expect_override(true -DKORVO_ERROR_TRACKING_ENV_OVERRIDE=ON)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
