#include "backend/components.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include "korvo/manifest/env_list.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"
#include "lomiri_hygiene/desktop_entries.hpp"

namespace korvo::runner {

Result<std::vector<std::string>> runner_log_sink_command(const manifest::LaunchManifest& manifest,
                                                         std::string_view log_file, std::string_view program,
                                                         const std::vector<std::string>& args) {
  auto dir = path_parent(manifest.daemon_binary);
  if (!dir) return fail(ErrorKind::InvalidInput, "daemon binary has no parent directory");
  std::string sink = path_join(*dir, "korvo-log-sink");
  struct stat st {};
  if (::stat(sink.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return fail(ErrorKind::NotFound, fmt::format("staged korvo-log-sink is missing: {}", sink));
  }
  const manifest::EnvEntry* budget = manifest::env_list_first(manifest.env, "KORVO_DIAGNOSTICS_ROOT");
  if (!budget) budget = manifest::env_list_first(manifest.env, "KORVO_DIAGNOSTICS_DIR");
  std::vector<std::string> out = {utf8_lossy(sink),
                                  "run",
                                  "--log",
                                  std::string(log_file),
                                  "--budget-root",
                                  budget ? budget->value : manifest.session_dir,
                                  "--",
                                  std::string(program)};
  out.insert(out.end(), args.begin(), args.end());
  return out;
}

Status runner_spawn_component(std::string_view program, const std::vector<std::string>& args,
                              const manifest::LaunchManifest& manifest, std::string_view name,
                              const BackendContext& context) {
  std::string log_file = fmt::format("{}/{}.log", manifest.session_dir, name);
  auto command = runner_log_sink_command(manifest, log_file, program, args);
  if (!command) return std::unexpected(std::move(command.error()));
  command->insert(command->begin(), "setsid");
  return runner_spawn_recorded(manifest,
                               {.argv = std::move(*command),
                                .environment = context.env.with_session_env(manifest.env),
                                .stdout_mode = StdioMode::Null,
                                .stderr_mode = StdioMode::Null},
                               fmt::format("spawn {}", name), context.clock);
}

std::vector<std::string> runner_mobile_desktop_hint_args(const manifest::LaunchManifest& manifest) {
  std::optional<std::string> hint;
  if (auto dir = desktop_applications_dir(manifest)) {
    std::string entry = path_join(*dir, "korvo-launcher.desktop");
    struct stat st {};
    if (::stat(entry.c_str(), &st) == 0 && S_ISREG(st.st_mode)) hint = utf8_lossy(entry);
  }
  if (!hint) {
    if (const manifest::EnvEntry* e = manifest::env_list_first(manifest.env, "KORVO_WINDOW_DESKTOP_FILE_HINT")) {
      hint = e->value;
    }
  }
  if (!hint) return {};
  return {fmt::format("--desktop_file_hint={}", *hint)};
}

}  // namespace korvo::runner
