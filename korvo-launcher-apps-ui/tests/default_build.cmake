# Configures the tree with no options but those that keep it small, and checks the launcher's
# renderer switch: off unless the build asks for it, and on by default in a build that turns on
# the crash-report override, as the tests' builds do. (Without the benchmarks only: the tree
# needs its tests to configure the launcher.)
#   cmake -DSOURCE_DIR=<tree> -DSCRATCH_DIR=<empty or disposable dir> -DGENERATOR=<generator> -P default_build.cmake
include(${SOURCE_DIR}/cmake/DefaultBuildCheck.cmake)
set(small -DKORVO_BUILD_BENCH=OFF)
set(generated korvo-launcher-apps-ui/generated/renderer_override.cpp)
set(off "software_opengl_override_enabled() { return false; }")
set(on "software_opengl_override_enabled() { return true; }")

file(REMOVE_RECURSE "${SCRATCH_DIR}")
korvo_expect_generated(${generated} "${off}" ${small})
# A new tree each time the option's default is looked at: a tree keeps what it was given first.
file(REMOVE_RECURSE "${SCRATCH_DIR}")
korvo_expect_generated(${generated} "${on}" ${small} -DKORVO_ERROR_TRACKING_ENV_OVERRIDE=ON)
korvo_expect_generated(${generated} "${off}" ${small} -DKORVO_LAUNCHER_RENDERER_ENV_OVERRIDE=OFF)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
