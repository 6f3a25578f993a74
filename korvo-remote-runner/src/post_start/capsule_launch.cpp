#include "post_start/capsule_launch.hpp"

#include <fmt/format.h>

#include "backend/daemon_client.hpp"
#include "korvo/protocol/json_error.hpp"
#include "korvo/support/log.hpp"

namespace korvo::runner {

Status runner_reconcile_capsule_and_launch_entry(const manifest::LaunchManifest& manifest, bool headless,
                                                 const RunnerBounds& bounds) {
  if (!manifest.capsule) return fail(ErrorKind::InvalidInput, "Capsule launch requires Capsule policy");
  const manifest::CapsulePolicy& capsule = *manifest.capsule;
  auto admin = runner_bootstrap_exchange(manifest.control_socket_path, bounds);
  if (!admin) {
    return fail(admin.error().kind, fmt::format("connect admin socket for Capsule reconciliation: {}", admin.error().text));
  }
  auto installed = runner_admin_install_app(*admin, capsule.esb_path, bounds);
  if (!installed) {
    return fail(installed.error().kind,
                fmt::format("reconcile Capsule ESB {}: {}", capsule.esb_path, installed.error().text));
  }
  if (installed->package_name() != capsule.primary_package) {
    return fail(ErrorKind::InvalidData,
                fmt::format("Capsule ESB reconciled unexpected primary package {}; expected {}",
                            protocol::debug_quoted(installed->package_name()),
                            protocol::debug_quoted(capsule.primary_package)));
  }
  auto launched = runner_admin_launch_app(*admin, capsule.primary_package, capsule.entry_activity, headless, bounds);
  if (!launched) return fail(launched.error().kind, fmt::format("launch Capsule fixed entry: {}", launched.error().text));
  log::info("Capsule fixed entry launched package={} pid={} session_id={}", launched->package_name, launched->pid,
            launched->display_session_id);
  return {};
}

}  // namespace korvo::runner
