# Configures the tree with no options but those that keep it small, and checks the compiled
# endpoint setting: the environment override is off unless the build asks for it.
#   cmake -DSOURCE_DIR=<tree> -DSCRATCH_DIR=<empty or disposable dir> -DGENERATOR=<generator> -P default_build.cmake
include(${SOURCE_DIR}/cmake/DefaultBuildCheck.cmake)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
set(small -DKORVO_BUILD_TESTS=OFF -DKORVO_BUILD_BENCH=OFF -DKORVO_BUILD_LAUNCHER=OFF)
set(generated error-tracking/compiled_dsn.cpp)

korvo_expect_generated(${generated} "dsn_environment_override_enabled() { return false; }" ${small})
korvo_expect_generated(${generated} "dsn_environment_override_enabled() { return true; }" ${small}
  -DKORVO_ERROR_TRACKING_ENV_OVERRIDE=ON)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
