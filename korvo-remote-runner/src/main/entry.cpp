#include "main/entry.hpp"

#include <fmt/format.h>

#include "flatpak/cleanup.hpp"
#include "flatpak/personality.hpp"
#include "korvo/error_tracking/program.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/termination.hpp"
#include "main/startup.hpp"

namespace korvo::runner {

Personalities default_personalities(const ProcessEnv& env) {
  Personalities p;
  p.flatpak_cleanup = flatpak_remove_generated_launchers;
  p.flatpak_main = [&env](const ArgList& args) { return flatpak_main(args, env); };
  p.runner_mode = [&env](const ArgList& args, bool stop, const std::string& manifest_path) {
    return runner_mode_run(args, stop, manifest_path, env);
  };
  return p;
}

Status runner_run(const ArgList& args, const Personalities& personalities) {
  if (args.size() >= 2 && args[1] == "flatpak-cleanup") {
    auto id = runner_arg_value(args, "--flatpak-id");
    if (!id) return fail(ErrorKind::InvalidInput, "flatpak-cleanup requires --flatpak-id");
    auto home = runner_arg_value(args, "--host-data-home");
    if (!home) return fail(ErrorKind::InvalidInput, "flatpak-cleanup requires --host-data-home");
    auto removed = personalities.flatpak_cleanup(*id, *home);
    if (!removed) return std::unexpected(std::move(removed.error()));
    log::info("removed {} generated Flatpak launchers", *removed);
    return {};
  }
  bool by_name = !args.empty() && path_file_name(args[0]) == "korvo-flatpak";
  bool by_command = args.size() >= 2 && args[1] == "flatpak-entry";
  if (by_name || by_command) {
    ArgList rest(args.begin() + (by_name ? 1 : 2), args.end());
    auto status = personalities.flatpak_main(rest);
    if (!status) return std::unexpected(std::move(status.error()));
    if (*status != 0) return fail(fmt::format("host engine exited {}", wait_status_text(*status)));
    return {};
  }
  bool stop = runner_arg_stop(args);
  auto manifest_path = runner_arg_value(args, "--manifest");
  if (!manifest_path) return fail(ErrorKind::InvalidInput, "--manifest <path> is required");
  return personalities.runner_mode(args, stop, *manifest_path);
}

void runner_main(int argc, char** argv) {
  run_program({"korvo-remote-runner", "remote-runner", {.on_success = true, .on_error = true}}, [&] {
    ArgList args(argv, argv + argc);
    ProcessEnv env = ProcessEnv::current();
    auto outcome = runner_run(args, default_personalities(env));
    // Outside Flatpak mode SIGTERM and SIGINT are caught only so that every wait and child
    // ends cleanly; the runner then ends by the signal, as a caller that sent it expects.
    if (int signal = caught_termination_signal(); signal != 0 && !env.flatpak_mode()) end_by_signal(signal);
    return outcome;
  });
}

}  // namespace korvo::runner
