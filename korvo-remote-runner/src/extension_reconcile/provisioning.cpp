#include "extension_reconcile/provisioning.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "backend/daemon_client.hpp"
#include "backend/launcher_cli.hpp"
#include "extension_reconcile/version_order.hpp"
#include "korvo/protocol/enum_names.hpp"
#include "korvo/protocol/json_error.hpp"
#include "korvo/support/bounds.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/sha256.hpp"
#include "korvo/support/utf8.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::runner {
namespace {

std::string_view live_mode(bool live) { return live ? "on" : "off"; }

// The client follows its install on the daemon's events and gives up itself when they stop. The
// runner follows the daemon's install progress beside it, so that a client that hangs is ended
// too, while an install that goes on reporting is never cut short. Any install's progress counts:
// which one is this client's own is the client's to tell.
struct InstallProgress {
  UniqueFd events;
  std::optional<protocol::notification::ExtensionInstallProgress> last;
  std::chrono::milliseconds query;

  ProgressWatch::Read read() {
    auto message = transport::read_frame(events.get(), std::chrono::steady_clock::now() + query);
    if (!message) return ProgressWatch::Read::Ended;
    const auto* notification = std::get_if<protocol::message::AdminNotification>(&*message);
    const auto* progress =
        notification ? notification->value.payload.get_if<protocol::notification::ExtensionInstallProgress>() : nullptr;
    if (progress == nullptr) return ProgressWatch::Read::Nothing;
    last = *progress;
    return ProgressWatch::Read::Progress;
  }
  std::string step() const {
    if (!last) return "before the daemon reported any step";
    return fmt::format("in step {} ({}%) of {}", protocol::enum_wire_name(last->phase), last->progress_percent,
                       last->extension_id);
  }
};

Result<CapturedOutput> run_install_client(const manifest::LaunchManifest& manifest,
                                          const manifest::ExtensionInstall& extension, const ProcessEnv& env) {
  const RunnerBounds bounds = runner_bounds(env);
  const auto command = launcher_cli_extensions_install_command(manifest, extension);
  auto admin = runner_bootstrap_exchange(manifest.control_socket_path, bounds);
  auto events = admin ? runner_open_shell_events(*admin, bounds) : Result<UniqueFd>(std::unexpected(admin.error()));
  // Without the events the client, which subscribes the same way, fails at once; the quiet
  // limit then bounds the whole run.
  if (!events) return runner_run_launcher_cli(command, manifest.env, env, bounds.progress);
  InstallProgress progress{std::move(*events), std::nullopt, bounds.query};
  ProgressWatch watch{.fd = progress.events.get(),
                      .quiet_limit = bounds.progress,
                      .on_readable = [&] { return progress.read(); },
                      .on_quiet = [&] {
                        return Error(ErrorKind::TimedOut,
                                     fmt::format("extension install of {} stalled: no progress from the daemon within {} "
                                                 "{}; {} was ended",
                                                 extension.id, bound_text(bounds.progress), progress.step(),
                                                 command.front()));
                      }};
  return runner_run_launcher_cli(command, manifest.env, env, watch);
}

Status install_extension(const manifest::LaunchManifest& manifest, const manifest::ExtensionInstall& extension,
                         const ProcessEnv& env) {
  auto done = run_install_client(manifest, extension, env);
  if (!done) return std::unexpected(std::move(done.error()));
  if (!done->success()) {
    return fail(fmt::format("extension install failed: {}{}", utf8_lossy(done->out), utf8_lossy(done->err)));
  }
  log::info("installed extension {}", extension.id);
  return {};
}

Status provision_plain_extension(const manifest::LaunchManifest& manifest, const manifest::ExtensionInstall& extension,
                                 const ProcessEnv& env) {
  if (extension.clear_data) {
    auto cleared = runner_run_launcher_cli(launcher_cli_extensions_uninstall_command(manifest, extension), manifest.env,
                                           env, runner_bounds(env).work);
    if (!cleared) return std::unexpected(std::move(cleared.error()));
    if (!cleared->success()) {
      std::string output = utf8_lossy(cleared->out) + utf8_lossy(cleared->err);
      if (output.find("not installed") == std::string::npos) {
        return fail(fmt::format("clear extension data for {} failed: {}", extension.id, trim_unicode_whitespace(output)));
      }
      log::info("extension {} was not installed; clean install continues", extension.id);
    }
  }
  return install_extension(manifest, extension, env);
}

// Why the listed extension is not ready yet, or nothing once its control socket answers.
std::optional<std::string> not_ready_reason(std::string_view admin_socket, const RequiredExtension& required,
                                            const RunnerBounds& bounds) {
  auto listed = runner_admin_list_extensions(admin_socket, bounds);
  if (!listed) return fmt::format("list extensions: {}", listed.error().text);
  auto it = std::find_if(listed->begin(), listed->end(),
                         [&](const protocol::ExtensionEntry& e) { return e.id == required.id; });
  if (it == listed->end()) return fmt::format("extension {} is not listed", required.id);
  if (!it->installed || it->bundle_sha256 != required.sha256) {
    return fmt::format("extension {} is not installed from this release's payload", required.id);
  }
  if (it->live_enabled != required.live_enabled) return fmt::format("extension {} live mode differs", required.id);
  if (!it->running) return fmt::format("extension {} is not running", required.id);
  auto socket = extension_listing_control_socket(*it);
  if (!socket) return fmt::format("extension {} reports no control socket", required.id);
  if (!transport::connect_unix_stream(*socket, std::chrono::steady_clock::now() + bounds.query)) {
    return fmt::format("extension {} control socket {} is not accepting connections", required.id, *socket);
  }
  return std::nullopt;
}

}  // namespace

Result<std::optional<RequiredExtension>> required_extension_check(const manifest::ExtensionInstall& extension) {
  const std::string& id = extension.id;
  if (!extension.sha256 && !extension.version) return std::optional<RequiredExtension>{};
  if (!extension.sha256 || !extension.version) {
    return fail(ErrorKind::InvalidInput, fmt::format("required extension {} needs both sha256 and version", id));
  }
  if (extension.clear_data) {
    return fail(ErrorKind::InvalidInput, fmt::format("required extension {} must not request clear_data", id));
  }
  const std::string& digest = *extension.sha256;
  bool lower_hex = digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
                     return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                   });
  if (!lower_hex) {
    return fail(ErrorKind::InvalidInput,
                fmt::format("required extension {} sha256 must be 64 lowercase hex characters", id));
  }
  return RequiredExtension{id, extension.bundle_path, digest, *extension.version, extension.live_enabled};
}

InstallDecision extension_install_decision(const std::vector<protocol::ExtensionEntry>& installed,
                                           const RequiredExtension& required) {
  using Kind = InstallDecision::Kind;
  auto it = std::find_if(installed.begin(), installed.end(),
                         [&](const protocol::ExtensionEntry& e) { return e.id == required.id && e.installed; });
  if (it == installed.end()) return {Kind::Install, {}};
  if (it->bundle_sha256 == required.sha256) {
    if (it->live_enabled == required.live_enabled) return {Kind::AlreadyInstalled, {}};
    return {Kind::Refuse,
            fmt::format("extension {} is installed with live mode {}, but this release requires {}; run `korvo "
                        "extensions set-live {} {}` to accept it",
                        required.id, live_mode(it->live_enabled), live_mode(required.live_enabled), required.id,
                        live_mode(required.live_enabled))};
  }
  switch (extension_version_compare(it->version, required.version)) {
    case VersionOrder::Greater:
      return {Kind::Refuse, fmt::format("extension {} {} is newer than this release's {}; refusing to downgrade (use a "
                                        "release that ships {} or newer; installed data is kept)",
                                        required.id, it->version, required.version, it->version)};
    case VersionOrder::Unorderable:
      return {Kind::Refuse, fmt::format("cannot order extension {} versions {} (installed) and {} (release); refusing "
                                        "to replace it automatically",
                                        required.id, protocol::debug_quoted(it->version),
                                        protocol::debug_quoted(required.version))};
    case VersionOrder::Less:
    case VersionOrder::Equal: break;
  }
  return {Kind::Install, {}};
}

std::optional<std::string> extension_listing_control_socket(const protocol::ExtensionEntry& entry) {
  constexpr std::string_view kKey = "control_socket=";
  if (!entry.status_detail) return std::nullopt;
  for (std::string_view piece : split_unicode_whitespace(*entry.status_detail)) {
    if (!piece.starts_with(kKey)) continue;
    std::string_view path = piece.substr(kKey.size());
    if (!path.starts_with('/')) return std::nullopt;  // later pieces are not looked at
    return std::string(path);
  }
  return std::nullopt;
}

Status extension_reconcile_wait_ready(std::string_view admin_socket, const RequiredExtension& required,
                                      std::chrono::milliseconds timeout, std::chrono::milliseconds interval,
                                      const WaitClock& clock, const RunnerBounds& bounds) {
  const auto deadline = clock.now() + timeout;
  while (true) {
    auto reason = not_ready_reason(admin_socket, required, bounds);
    if (!reason) return {};
    if (clock.now() >= deadline) {
      return fail(ErrorKind::TimedOut,
                  fmt::format("required extension not ready after {}s: {}",
                              std::chrono::duration_cast<std::chrono::seconds>(timeout).count(), *reason));
    }
    // A stop request (Flatpak mode's signals) ends the wait; the start-up then stops the stack.
    if (termination_requested()) {
      return fail(ErrorKind::Interrupted,
                  fmt::format("termination requested while waiting for extension {} to become ready", required.id));
    }
    clock.pause(interval);
  }
}

Status runner_ensure_required_extensions(const manifest::LaunchManifest& manifest, const BackendContext& context) {
  if (!manifest.extension_install) return {};
  const manifest::ExtensionInstall& extension = *manifest.extension_install;
  auto checked = required_extension_check(extension);
  if (!checked) return std::unexpected(std::move(checked.error()));
  if (!*checked) {
    return fail(ErrorKind::InvalidInput,
                fmt::format("extension {} is not a required extension (no sha256/version)", extension.id));
  }
  const RequiredExtension& required = **checked;
  auto digest = file_sha256_hex(required.bundle_path);
  if (!digest) {
    return fail(digest.error().kind, fmt::format("read extension payload {}: {}", required.bundle_path, digest.error().text));
  }
  if (*digest != required.sha256) {
    return fail(ErrorKind::InvalidData, fmt::format("extension payload {} has SHA-256 {}, expected {}",
                                                    required.bundle_path, *digest, required.sha256));
  }
  const RunnerBounds bounds = runner_bounds(context.env);
  auto admin = runner_bootstrap_exchange(manifest.control_socket_path, bounds);
  if (!admin) return fail(admin.error().kind, fmt::format("connect admin socket for extensions: {}", admin.error().text));
  auto listed = runner_admin_list_extensions(*admin, bounds);
  if (!listed) return fail(listed.error().kind, fmt::format("list installed extensions: {}", listed.error().text));
  InstallDecision decision = extension_install_decision(*listed, required);
  switch (decision.kind) {
    case InstallDecision::Kind::AlreadyInstalled:
      log::info("extension {} is already installed from this payload", required.id);
      break;
    case InstallDecision::Kind::Install:
      if (auto installed = install_extension(manifest, extension, context.env); !installed) return installed;
      break;
    case InstallDecision::Kind::Refuse: return fail(ErrorKind::InvalidData, std::move(decision.refusal));
  }
  if (auto ready = extension_reconcile_wait_ready(*admin, required, kExtensionReadyTimeout, kExtensionReadyPoll,
                                                  context.clock, bounds);
      !ready) {
    return ready;
  }
  log::info("extension {} is ready", required.id);
  return {};
}

Status runner_provision_packages(const manifest::LaunchManifest& manifest, const BackendContext& context) {
  const RunnerBounds bounds = runner_bounds(context.env);
  if (manifest.extension_install) {
    auto checked = required_extension_check(*manifest.extension_install);
    if (!checked) return std::unexpected(std::move(checked.error()));
    Status done = *checked ? runner_ensure_required_extensions(manifest, context)
                           : provision_plain_extension(manifest, *manifest.extension_install, context.env);
    if (!done) return done;
  }
  if (!manifest.provisioned_apks.empty()) {
    auto admin = runner_bootstrap_exchange(manifest.control_socket_path, bounds);
    if (!admin) {
      return fail(admin.error().kind, fmt::format("connect admin socket for provisioned APKs: {}", admin.error().text));
    }
    auto installed = runner_admin_list_installed_apps(*admin, bounds);
    if (!installed) {
      return fail(installed.error().kind, fmt::format("list installed apps before provisioning: {}", installed.error().text));
    }
    for (const manifest::ProvisionedApk& apk : manifest.provisioned_apks) {
      if (provisioned_apk_installed_is_newer(*installed, apk)) {
        log::info("preserving newer installed package {}", apk.package_name);
        continue;
      }
      auto app = runner_admin_install_app(*admin, apk.apk_path, bounds);
      if (!app) {
        return fail(app.error().kind, fmt::format("provision package {} from {}: {}", apk.package_name, apk.apk_path,
                                                  app.error().text));
      }
      if (auto matches = provisioned_apk_package_matches(apk, *app); !matches) return matches;
      log::info("provisioned package {}", app->package_name());
    }
  }
  if (!manifest.install_apk_paths.empty()) {
    auto admin = runner_bootstrap_exchange(manifest.control_socket_path, bounds);
    if (!admin) {
      return fail(admin.error().kind, fmt::format("connect admin socket for install-only APKs: {}", admin.error().text));
    }
    for (const std::string& path : manifest.install_apk_paths) {
      auto app = runner_admin_install_app(*admin, path, bounds);
      if (!app) return fail(app.error().kind, fmt::format("install APK {}: {}", path, app.error().text));
      log::info("installed APK package {}", app->package_name());
    }
  }
  return {};
}

bool provisioned_apk_installed_is_newer(const std::vector<protocol::AppSummary>& installed,
                                        const manifest::ProvisionedApk& apk) {
  auto it = std::find_if(installed.begin(), installed.end(),
                         [&](const protocol::AppSummary& a) { return a.package_name() == apk.package_name; });
  return it != installed.end() && it->version_code() && *it->version_code() > apk.version_code;
}

Status provisioned_apk_package_matches(const manifest::ProvisionedApk& apk, const protocol::AppSummary& installed) {
  if (installed.package_name() == apk.package_name) return {};
  return fail(ErrorKind::InvalidData, fmt::format("provisioned APK expected package {}, installer returned {}",
                                                  apk.package_name, installed.package_name()));
}

}  // namespace korvo::runner
