/*
 * Puts the timing document on disk in two layers: one returns the first directory or write error,
 * and the other picks the session's path and turns that error into a warning.
 */
#include "post_start/startup_timing.hpp"

#include "korvo/support/file.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "post_start/benchmark_settings.hpp"

namespace korvo::runner {

Status startup_timing_write_json(const std::string& path, const StartupTiming& timing) {
  // A path without a parent goes straight to the write.
  if (auto parent = path_parent(path)) {
    if (auto made = make_directories(*parent); !made) return made;
  }
  return write_file(path, startup_timing_json(timing));
}

void runner_write_startup_timing(const manifest::LaunchManifest& manifest, const StartupTiming& timing) {
  if (auto written = startup_timing_write_json(startup_timing_path(manifest), timing); !written) {
    log::warn("startup timing write failed: {}", written.error().text);
  }
}

}  // namespace korvo::runner
