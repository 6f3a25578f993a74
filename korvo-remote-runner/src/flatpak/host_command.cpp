#include "flatpak/host_command.hpp"

#include <fmt/format.h>

#include "korvo/support/child_process.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {
namespace {

constexpr std::string_view kLogSettings[] = {"KORVO_LOG_SEGMENT_MIB", "KORVO_LOG_TOTAL_MIB", "KORVO_LOG_COMPLETED_SESSIONS"};

std::string env_arg(std::string_view name, std::string_view value) {
  return fmt::format("--env={}={}", name, utf8_lossy(value));
}

Result<int> run_inheriting(std::vector<std::string> argv, const ProcessEnv& env) {
  auto done = run_process({.argv = std::move(argv), .environment = env.entries()});
  if (!done) return std::unexpected(std::move(done.error()));
  return done->wait_status;
}

}  // namespace

std::string flatpak_host_engine_path(const FlatpakInstance& instance) {
  return path_join(instance.app_path, "lib/korvo/bin/korvo-remote-runner");
}

Result<std::vector<std::string>> flatpak_launcher_command_line(FlatpakMode mode, const FlatpakInstance& instance,
                                                               const ArgList& words, const ProcessEnv& env) {
  const bool desktop = mode == FlatpakMode::Desktop;
  std::vector<std::string> mode_args;
  if (words.empty()) {
    if (desktop) mode_args = {"--desktop"};
  } else if (words.size() == 1 && words[0] == "stop") {
    mode_args = {"--stop"};
  } else if (desktop && words.size() == 2 && words[0] == "launch") {
    mode_args = {"--desktop", "--launch-package", words[1]};
  } else {
    return fail(ErrorKind::InvalidInput, std::string(kFlatpakLauncherUsage));
  }

  const std::string& inst = instance.instance_path;
  std::vector<std::string> argv = {
      "flatpak-spawn",
      "--host",
      "--watch-bus",
      env_arg("HOME", inst),
      env_arg("XDG_DATA_HOME", path_join(inst, "data")),
      env_arg("XDG_CONFIG_HOME", path_join(inst, "config")),
      env_arg("XDG_CACHE_HOME", path_join(inst, "cache")),
      env_arg("KORVO_FLATPAK_STATE_ROOT", path_join(inst, "data/korvo")),
      env_arg("KORVO_FLATPAK_RUNTIME_ROOT", instance.runtime_root),
      env_arg("KORVO_FLATPAK_ID", instance.app_id),
      env_arg("KORVO_FLATPAK_BRANCH", instance.branch),
      env_arg("KORVO_HOST_XDG_DATA_HOME", instance.host_data_home),
  };
  for (std::string_view name : kLogSettings) {
    if (auto value = env.get(name)) argv.push_back(env_arg(name, *value));
  }
  if (!desktop) argv.emplace_back("--env=KORVO_FLATPAK_CAPSULE=1");
  argv.push_back(flatpak_host_engine_path(instance));
  argv.emplace_back("--manifest");
  argv.push_back(utf8_lossy(path_join(instance.app_path, "lib/korvo/launch.manifest")));
  argv.insert(argv.end(), mode_args.begin(), mode_args.end());
  return argv;
}

Result<int> flatpak_launcher_command(FlatpakMode mode, const FlatpakInstance& instance, const ArgList& words,
                                     const ProcessEnv& env) {
  auto argv = flatpak_launcher_command_line(mode, instance, words, env);
  if (!argv) return std::unexpected(std::move(argv.error()));
  auto status = run_inheriting(std::move(*argv), env);
  if (!status) return fail(status.error().kind, fmt::format("spawn pinned host engine: {}", status.error().text));
  return status;
}

Result<std::vector<std::vector<std::string>>> flatpak_uninstall_command_lines(const FlatpakInstance& instance,
                                                                              const ArgList& words) {
  const bool delete_data = words.size() == 2 && words[1] == "--delete-data";
  if (words.empty() || words[0] != "uninstall" || (words.size() != 1 && !delete_data)) {
    return fail(ErrorKind::InvalidInput, std::string(kFlatpakUninstallUsage));
  }
  std::vector<std::string> cleanup = {"flatpak-spawn",
                                      "--host",
                                      "--watch-bus",
                                      flatpak_host_engine_path(instance),
                                      "flatpak-cleanup",
                                      "--flatpak-id",
                                      instance.app_id,
                                      "--host-data-home",
                                      utf8_lossy(instance.host_data_home)};
  std::vector<std::string> uninstall = {"flatpak-spawn", "--host", "--watch-bus", "flatpak", "uninstall", "--user",
                                        "--noninteractive"};
  if (delete_data) uninstall.emplace_back("--delete-data");
  uninstall.push_back(fmt::format("app/{}/x86_64/{}", instance.app_id, instance.branch));
  return std::vector{std::move(cleanup), std::move(uninstall)};
}

Result<int> flatpak_uninstall(const FlatpakInstance& instance, const ArgList& words, const ProcessEnv& env) {
  auto commands = flatpak_uninstall_command_lines(instance, words);
  if (!commands) return std::unexpected(std::move(commands.error()));
  auto cleaned = run_inheriting(std::move((*commands)[0]), env);
  if (!cleaned) return fail(cleaned.error().kind, fmt::format("run host launcher cleanup: {}", cleaned.error().text));
  if (*cleaned != 0) return fail(fmt::format("host launcher cleanup exited {}", wait_status_text(*cleaned)));
  auto removed = run_inheriting(std::move((*commands)[1]), env);
  if (!removed) return fail(removed.error().kind, fmt::format("run flatpak uninstall: {}", removed.error().text));
  return removed;
}

}  // namespace korvo::runner
