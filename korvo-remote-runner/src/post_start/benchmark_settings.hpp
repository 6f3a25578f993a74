#pragma once

#include <cstdint>
#include <string>

#include "korvo/manifest/launch_manifest.hpp"

namespace korvo::runner {

// What a benchmark harness asks of a launch, from the session environment.
struct BenchmarkSettings {
  std::string benchmark_id = "remote-runner";
  std::string run_id = "remote-runner-000";
  std::uint32_t iteration = 0;
  bool wait_for_first_frame = false;
  std::uint64_t first_frame_timeout_ms = 120000;
  friend bool operator==(const BenchmarkSettings&, const BenchmarkSettings&) = default;
};

BenchmarkSettings benchmark_settings_from_env(const manifest::LaunchManifest& manifest);

// "<session_dir>/benchmark/startup/timing.json", trailing slashes of the session directory dropped.
std::string startup_timing_path(const manifest::LaunchManifest& manifest);

}  // namespace korvo::runner
