# For the scripts (cmake -P) that check what a build configured with given options compiles in:
# configures the tree SOURCE_DIR in SCRATCH_DIR with GENERATOR and the arguments, and fails unless
# the generated file (a path below SCRATCH_DIR) holds the text.
#   korvo_expect_generated(<file> <text> [CMAKE ARGUMENT...])
# Each run takes a folder of its own below SCRATCH_DIR, so two test runs of one build at once
# never configure into the same tree.
string(RANDOM LENGTH 12 korvo_default_build_run)
set(SCRATCH_DIR "${SCRATCH_DIR}/${korvo_default_build_run}")
function(korvo_expect_generated file text)
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}" -G "${GENERATOR}" ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configure ${ARGN} failed:\n${out}\n${err}")
  endif()
  file(READ "${SCRATCH_DIR}/${file}" generated)
  string(FIND "${generated}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "configured with '${ARGN}', ${file} does not hold '${text}':\n${generated}")
  endif()
endfunction()
