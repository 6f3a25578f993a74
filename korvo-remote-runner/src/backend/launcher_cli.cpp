#include "backend/launcher_cli.hpp"

#include "backend/backend_start.hpp"

namespace korvo::runner {

Result<CapturedOutput> runner_run_launcher_cli(const std::vector<std::string>& command,
                                               const manifest::EnvList& session_env, const ProcessEnv& env,
                                               std::chrono::milliseconds bound) {
  return runner_run_captured(command, session_env, env, bound);
}

Result<CapturedOutput> runner_run_launcher_cli(const std::vector<std::string>& command,
                                               const manifest::EnvList& session_env, const ProcessEnv& env,
                                               const ProgressWatch& watch) {
  return runner_run_captured(command, session_env, env, watch);
}

std::optional<std::vector<std::string>> launcher_cli_install_command(const manifest::LaunchManifest& manifest) {
  if (!manifest.apk_path) return std::nullopt;
  return std::vector<std::string>{manifest.launcher_cli_binary, "install", *manifest.apk_path};
}

std::vector<std::string> launcher_cli_shutdown_command(const manifest::LaunchManifest& manifest) {
  return {manifest.launcher_cli_binary, "shutdown"};
}

std::vector<std::string> launcher_cli_extensions_install_command(const manifest::LaunchManifest& manifest,
                                                                 const manifest::ExtensionInstall& extension) {
  return {manifest.launcher_cli_binary, "extensions", "install", extension.bundle_path,
          extension.live_enabled ? "--live" : "--no-live", "--wait", "--allow-unsigned"};
}

std::vector<std::string> launcher_cli_extensions_uninstall_command(const manifest::LaunchManifest& manifest,
                                                                   const manifest::ExtensionInstall& extension) {
  return {manifest.launcher_cli_binary, "extensions", "uninstall", extension.id};
}

}  // namespace korvo::runner
