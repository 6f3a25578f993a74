#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/process_env.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// Runs the bundle's command-line client with the session environment and an empty standard
// input, capturing both output streams; the exit status is the caller's to judge. Only a client
// that cannot be started ("spawn {}: {}") or does not end within `bound` is an error.
Result<CapturedOutput> runner_run_launcher_cli(const std::vector<std::string>& command,
                                               const manifest::EnvList& session_env, const ProcessEnv& env,
                                               std::chrono::milliseconds bound);
// The same for a client that follows a long install itself: it runs while `watch` shows the
// install going on.
Result<CapturedOutput> runner_run_launcher_cli(const std::vector<std::string>& command,
                                               const manifest::EnvList& session_env, const ProcessEnv& env,
                                               const ProgressWatch& watch);

// None when the manifest has no APK to install.
std::optional<std::vector<std::string>> launcher_cli_install_command(const manifest::LaunchManifest& manifest);
std::vector<std::string> launcher_cli_shutdown_command(const manifest::LaunchManifest& manifest);
std::vector<std::string> launcher_cli_extensions_install_command(const manifest::LaunchManifest& manifest,
                                                                 const manifest::ExtensionInstall& extension);
std::vector<std::string> launcher_cli_extensions_uninstall_command(const manifest::LaunchManifest& manifest,
                                                                   const manifest::ExtensionInstall& extension);

}  // namespace korvo::runner
