#include "backend/stack_stop.hpp"

#include <signal.h>

#include <fmt/format.h>

#include "backend/launcher_cli.hpp"
#include "backend/systemd_unit.hpp"
#include "base/bounds.hpp"
#include "korvo/manifest/environment.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"
#include "lomiri_hygiene/desktop_hints.hpp"
#include "lomiri_hygiene/rotation_lock.hpp"
#include "process_registry/stack_processes.hpp"

namespace korvo::runner {

std::string stop_liveness_root(const manifest::LaunchManifest& manifest, const ProcessEnv& env) {
  std::optional<std::string_view> flatpak_id = env.get("KORVO_FLATPAK_ID");
  if (flatpak_id && !utf8_valid(*flatpak_id)) flatpak_id.reset();
  return flatpak_normalize_deployment_root(manifest.remote_root, flatpak_id);
}

void runner_kill_process(const std::vector<ProcessRecord>& records, std::string_view root, int signal,
                         const RecordSignal& send) {
  for (auto it = records.rbegin(); it != records.rend(); ++it) send(*it, root, signal);
}

Status runner_stop_stack(const manifest::LaunchManifest& manifest, const StopContext& context) {
  if (auto checked = check_bundle_root(manifest.remote_root); !checked) return checked;
  std::vector<std::string> problems;
  lomiri_restore_rotation_lock(manifest::manifest_home_or_runtime_dir(manifest), context.env);
  const std::string registry = process_registry_path(manifest);
  const std::string root = stop_liveness_root(manifest, context.env);
  std::vector<ProcessRecord> stack;
  if (auto found = find_stack_processes(registry, root)) {
    stack = std::move(*found);
  } else {
    log::warn("process registry unavailable: {}", found.error().text);
    problems.push_back("process registry unavailable");
  }

  // Politely first: the daemon may take its stack down itself. A client that hangs on a daemon
  // that no longer answers is ended at its bound, and the stop goes on.
  const auto bound = runner_bounds(context.env).query;
  if (auto shutdown = spawn_process({.argv = launcher_cli_shutdown_command(manifest),
                                     .environment = context.env.with_session_env(manifest.env),
                                     .time_limit = bound})) {
    if (auto ended = shutdown->wait(); !ended && ended.error().kind != ErrorKind::Interrupted) {
      log::warning(bounded_run_error(manifest.launcher_cli_binary + " shutdown", ended.error(), bound).text);
    }
  }
  context.clock.sleep(kStopGrace);
  runner_kill_process(stack, root, SIGTERM, context.signal);
  context.clock.sleep(kStopGrace);
  runner_kill_process(stack, root, SIGKILL, context.signal);
  std::vector<ProcessRecord> survivors = records_live_after(stack, root, context.kill_settle);
  for (const ProcessRecord& r : survivors) {
    log::warn("recorded process pid={} ({}) survived the final kill", r.pid, r.executable);
  }
  if (!survivors.empty()) {
    problems.push_back(fmt::format("{} recorded process{} still running", survivors.size(),
                                   survivors.size() == 1 ? "" : "es"));
  }

  if (auto cleared = clear_process_registry(registry, root, context.clock); !cleared) {
    log::warn("process registry cleanup failed: {}", cleared.error().text);
  }
  lomiri_terminate_stale_desktop_hint_holders(manifest, true, context.clock);
  if (!context.env.switch_on("KORVO_RUNNER_NO_SYSTEMD_ESCAPE")) {
    systemctl_stop_unit(backend_unit_name(manifest.remote_root), context.env);
  }
  if (problems.empty()) return {};
  std::string text = "stack stop incomplete: ";
  for (std::size_t i = 0; i < problems.size(); ++i) text += (i ? "; " : "") + problems[i];
  return fail(std::move(text));
}

Status runner_stop_replaced_release(const manifest::LaunchManifest& manifest, const StopContext& context) {
  auto runtime = path_parent(manifest.control_socket_path);
  if (!runtime || !manifest.host_package_id) return {};
  auto replaced = find_replaced_release_daemon(*runtime, manifest.remote_root);
  if (!replaced) return {};
  log::info("stopping the stack of replaced release {}", *replaced);
  manifest::LaunchManifest copy = manifest;
  copy.remote_root = utf8_lossy(*replaced);
  if (auto checked = check_bundle_root(copy.remote_root); !checked) {
    log::warn("{}", checked.error().text);  // nothing of it is touched; the fresh start goes on
    return {};
  }
  (void)runner_stop_stack(copy, context);  // its problems were warned; the fresh start goes on
  return {};
}

}  // namespace korvo::runner
