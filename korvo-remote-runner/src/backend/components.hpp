#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backend/readiness.hpp"
#include "base/process_env.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// The command line that runs `program` with its output passed through the bundle's staged
// korvo-log-sink (beside the daemon binary) into `log_file`.
Result<std::vector<std::string>> runner_log_sink_command(const manifest::LaunchManifest& manifest,
                                                         std::string_view log_file, std::string_view program,
                                                         const std::vector<std::string>& args);

// Starts a user-facing component detached (setsid) through the log sink into
// "<session_dir>/<name>.log", with the session environment, and records it.
Status runner_spawn_component(std::string_view program, const std::vector<std::string>& args,
                              const manifest::LaunchManifest& manifest, std::string_view name,
                              const BackendContext& context);

// "--desktop_file_hint=<entry>" for the mobile launcher: the staged korvo-launcher.desktop of the
// applications directory, else KORVO_WINDOW_DESKTOP_FILE_HINT; nothing without either.
std::vector<std::string> runner_mobile_desktop_hint_args(const manifest::LaunchManifest& manifest);

}  // namespace korvo::runner
