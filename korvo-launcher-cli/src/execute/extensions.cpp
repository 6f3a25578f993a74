#include "execute/extensions.hpp"

#include <fmt/format.h>

#include "korvo/protocol/enum_names.hpp"
#include "korvo/protocol/extension_install.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/bounds.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace request = protocol::request;
namespace response = protocol::response;

bool concerns(const p::notification::ExtensionInstallProgress& progress, std::string_view label) {
  return (progress.operation_id && *progress.operation_id == label) || progress.extension_id == label;
}

}  // namespace

std::string extension_line(const p::ExtensionEntry& e) {
  return fmt::format("{:<40} {:<9} {:<8} {:<8} {:<7} {} {}\n", shown(e.id), e.installed ? "installed" : "absent",
                     e.running ? "running" : "stopped", e.live_enabled ? "live" : "offline",
                     e.kind == p::ExtensionKind::SandboxedAndroidBundle ? "android" : "host", shown(e.version),
                     shown(e.display_name));
}

// The step a stalled install was left in, for its error.
std::string stalled_step(const std::optional<p::notification::ExtensionInstallProgress>& last) {
  if (!last) return "after the daemon accepted it, before any step was reported";
  return fmt::format("in step {} ({}%)", p::enum_wire_name(last->phase), last->progress_percent);
}

Status wait_for_extension_install(int subscription, std::string_view label, std::chrono::milliseconds quiet_limit) {
  using Phase = p::ExtensionInstallPhase;
  std::optional<p::notification::ExtensionInstallProgress> last;
  auto quiet_until = std::chrono::steady_clock::now() + quiet_limit;
  while (true) {
    auto message = transport::read_frame(subscription, quiet_until);
    if (!message && message.error().kind == ErrorKind::TimedOut) {
      return fail(ErrorKind::TimedOut, fmt::format("extension install of {} stalled: no progress from the daemon within {} {}",
                                                   shown(label), bound_text(quiet_limit), stalled_step(last)));
    }
    if (!message && message.error().kind == ErrorKind::UnexpectedEof) {
      return fail(ErrorKind::UnexpectedEof,
                  fmt::format("the daemon closed the connection before the install of {} finished", shown(label)));
    }
    if (!message) return std::unexpected(std::move(message.error()));
    const auto* notification = std::get_if<p::message::AdminNotification>(&*message);
    if (notification == nullptr) {
      return fail(fmt::format("unexpected shell event message: {}", p::text_form(*message)));
    }
    const auto* progress = notification->value.payload.get_if<p::notification::ExtensionInstallProgress>();
    if (progress == nullptr || !concerns(*progress, label)) continue;
    // Only a step or a share not seen before is progress: a daemon that says the same thing over
    // and over is as stuck as a silent one.
    const bool moved = !last || last->phase != progress->phase || last->progress_percent != progress->progress_percent;
    last = *progress;
    if (moved) quiet_until = std::chrono::steady_clock::now() + quiet_limit;
    switch (progress->phase) {
      case Phase::Done:
        print("installed extension {}\n", shown(progress->extension_id));
        return {};
      case Phase::Failed:
        return fail(fmt::format("extension install failed: {}", progress->detail.value_or(progress->extension_id)));
      case Phase::ConfirmationRequired:
        return fail(fmt::format(
            "extension {} not installed: {}; host extensions run outside the app sandbox, rerun with "
            "--allow-unsigned to install it anyway",
            progress->extension_id, progress->detail.value_or("the bundle is not trusted")));
      default:
        break;  // progress is not shown
    }
  }
}

Status run_command(const command::ExtensionsList&, const DaemonEndpoint& daemon) {
  auto extensions = list_extensions(daemon);
  if (!extensions) return std::unexpected(std::move(extensions.error()));
  std::string out;
  for (const auto& entry : *extensions) out += extension_line(entry);
  if (!out.empty()) write_stdout_lines(out);
  return {};
}

Status run_command(const command::ExtensionsInstall& c, const DaemonEndpoint& daemon) {
  const std::string label = p::extension_install_label(c.bundle_path);
  // Subscribed before the install is asked for, so no notification of it can be missed.
  UniqueFd subscription;
  if (c.wait) {
    auto opened = transport::open_shell_event_subscription(daemon.admin_socket);
    if (!opened) return std::unexpected(std::move(opened.error()));
    subscription = std::move(*opened);
  }
  if (auto sent = request_ack(daemon, request::InstallExtension{c.bundle_path, c.live_enabled, c.allow_unsigned}); !sent) {
    return sent;
  }
  print("installing extension bundle {} ({})...\n", shown(c.bundle_path), c.live_enabled ? "live enabled" : "live disabled");
  if (!c.wait) return {};
  flush_stdout();
  return wait_for_extension_install(subscription.get(), label, transport::install_progress_timeout());
}

Status run_command(const command::ExtensionsSetLive& c, const DaemonEndpoint& daemon) {
  if (auto sent = request_ack(daemon, request::SetExtensionLiveMode{c.extension_id, c.enabled}); !sent) return sent;
  print("{} live mode {}\n", shown(c.extension_id), c.enabled ? "enabled" : "disabled");
  return {};
}

Status run_command(const command::ExtensionsUninstall& c, const DaemonEndpoint& daemon) {
  if (auto sent = request_ack(daemon, request::UninstallExtension{c.extension_id}); !sent) return sent;
  print("uninstalled extension {}\n", shown(c.extension_id));
  return {};
}

}  // namespace korvo::cli
