#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// What one target launch took, written to the session's benchmark/startup/timing.json. Member
// order is the document's order.
struct StartupTiming {
  std::uint32_t schema_version = 1;
  std::string benchmark_id;
  std::string run_id;
  std::uint32_t iteration = 0;
  std::string target_profile;
  std::string package_name;
  std::optional<std::string> display_session_id;  // left out without a launch result
  std::optional<std::uint32_t> runtime_pid;
  std::string status = "passed";
  std::uint64_t started_at_unix_ms = 0;
  std::uint64_t finished_at_unix_ms = 0;
  std::map<std::string, double> durations_ms;  // keys in byte order; left out while empty
  std::vector<std::string> warnings;           // always written

  void fail_with(std::string warning) {
    status = "failed";
    warnings.push_back(std::move(warning));
  }
};

inline constexpr std::string_view kLaunchResponseDuration = "target_launch_request_to_launch_response_ms";
inline constexpr std::string_view kFirstFrameDuration = "target_launch_request_to_first_frame_observed_ms";

// The document: two-space indentation, a final newline, non-finite durations as null.
std::string startup_timing_json(const StartupTiming& timing);

// Creates the parent directories and replaces the file whole.
Status startup_timing_write_json(const std::string& path, const StartupTiming& timing);

// Writes the session's timing document; a failure only warns.
void runner_write_startup_timing(const manifest::LaunchManifest& manifest, const StartupTiming& timing);

}  // namespace korvo::runner
