#include "main/startup.hpp"

#include "backend/stack_stop.hpp"
#include "flatpak/session.hpp"
#include "process_registry/stack_processes.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/log.hpp"

namespace korvo::runner {
namespace {

StepResult done_or(Status status) {
  if (!status) return std::unexpected(std::move(status.error()));
  return Flow::Next;
}

}  // namespace

StepResult step_flatpak_adb_port(Startup& s) {
  return done_or(runner_flatpak_adb_port(s.manifest, s.env.flatpak_id()));
}

StepResult step_flatpak_prerequisites(Startup& s) {
  auto checked = runner_check_flatpak_host_prerequisites(s.manifest, s.env, s.host_devices);
  // A probe that the termination request ended tells nothing of the host: the step goes on
  // without an answer, and the request ends the start before the next one.
  if (!checked && checked.error().kind == ErrorKind::Interrupted) return Flow::Next;
  return done_or(std::move(checked));
}

StepResult step_existing_flatpak_instance(Startup& s) {
  auto id = s.env.flatpak_id();
  if (!id) return Flow::Next;
  const manifest::LaunchManifest& m = s.manifest;
  const RunnerBounds bounds = runner_bounds(s.env);
  if (!runner_flatpak_instance_reachable(m.control_socket_path, bounds)) return Flow::Next;
  if (auto owner = flatpak_check_instance_owner(m.control_socket_path, m.remote_root, *id); !owner) {
    return std::unexpected(std::move(owner.error()));
  }
  if (s.options.desktop) {
    if (auto ensured = runner_flatpak_ensure_desktop_ui(m, {s.env, s.clock}); !ensured) {
      return std::unexpected(std::move(ensured.error()));
    }
  }
  auto target = runner_existing_instance_launch_target(s.options.launch_package, m.capsule, s.options.no_app);
  if (target) {
    if (auto launched = runner_launch_in_existing_flatpak_instance(m.control_socket_path, target->package,
                                                                   target->activity, s.options.headless, bounds);
        !launched) {
      return std::unexpected(std::move(launched.error()));
    }
  }
  return Flow::Done;
}

StepResult step_flatpak_adb_port_file(Startup& s) { return done_or(runner_write_flatpak_adb_port_file(s.manifest, s.env)); }

StepResult step_flatpak_supervise(Startup& s) {
  if (!s.env.flatpak_mode() || s.termination == nullptr) return Flow::Next;
  // The start-up is over: a second start now finds this instance and hands it its launch.
  s.start_lock.reset();
  FlatpakStop stop = [&s](const manifest::LaunchManifest& m) {
    watch_termination_request(nullptr);  // the stop's own commands must run to their end
    return runner_stop_stack(m, {s.env, s.clock});
  };
  // Tells the user why the command stays: it ends with the session.
  log::info("supervising the Flatpak session until it ends or SIGTERM, SIGINT or SIGHUP arrives");
  return done_or(runner_supervise_flatpak_session(s.manifest, *s.termination, s.clock, stop));
}

}  // namespace korvo::runner
