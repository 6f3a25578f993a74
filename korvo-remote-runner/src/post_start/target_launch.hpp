#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/readiness.hpp"
#include "base/process_env.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// The package of `aapt2 dump badging` output: the first "package: name='...'" line with a
// name between the quotes.
std::optional<std::string> aapt2_badging_package_name(std::string_view badging);

// "<session_dir>/benchmark/memory/<phase>.json".
std::string benchmark_memory_output_path(const manifest::LaunchManifest& manifest, std::string_view phase);

// The bundle's korvo-bench "snapshot-memory" command line for one phase.
std::vector<std::string> bench_memory_snapshot_command(const manifest::LaunchManifest& manifest, std::string_view phase,
                                                       std::string_view benchmark_id, std::string_view run_id,
                                                       std::uint32_t iteration);

// Takes the settled-idle memory snapshot with the bundle's benchmark tool, passing its output
// on to standard output; a missing tool or a failed run only warns.
void runner_benchmark_memory_snapshot(const manifest::LaunchManifest& manifest, const ProcessEnv& env);

// A plain session's target: installs the manifest's APK (a refused install still launches the
// package named by the APK's badging), launches it, waits for the first frame when a benchmark
// asks, and leaves the timing document and the settled-idle memory snapshot.
Status runner_install_and_launch_target(const manifest::LaunchManifest& manifest, bool headless,
                                        const BackendContext& context);

// Desktop mode's --launch-package: the package name is checked (ASCII letters, digits, "." and
// "_") before the command-line client launches it.
Status runner_launch_package_via_cli(const manifest::LaunchManifest& manifest, std::string_view package,
                                     const ProcessEnv& env);

}  // namespace korvo::runner
