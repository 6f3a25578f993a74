#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/readiness.hpp"
#include "base/bounds.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/responses.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/sha256.hpp"

namespace korvo::runner {

// An extension whose payload the bundle pins by digest and version.
struct RequiredExtension {
  std::string id;
  std::string bundle_path;
  std::string sha256;  // 64 lowercase hexadecimal digits
  std::string version;
  bool live_enabled = false;
  friend bool operator==(const RequiredExtension&, const RequiredExtension&) = default;
};

// None for a plain extension (neither sha256 nor version); an error for a half or malformed pin.
Result<std::optional<RequiredExtension>> required_extension_check(const manifest::ExtensionInstall& extension);

// What to do about a required extension, given what the daemon lists.
struct InstallDecision {
  enum class Kind { AlreadyInstalled, Install, Refuse } kind = Kind::Install;
  std::string refusal;
};

// Never replaces a newer installed copy or one whose version cannot be ordered, nor one from the
// same payload in the other live mode: installed data is only ever replaced by a release at
// least as new.
InstallDecision extension_install_decision(const std::vector<protocol::ExtensionEntry>& installed,
                                           const RequiredExtension& required);

// The absolute path after "control_socket=" in the entry's status detail, if the first piece that
// names one holds one.
std::optional<std::string> extension_listing_control_socket(const protocol::ExtensionEntry& entry);

inline constexpr std::chrono::seconds kExtensionReadyTimeout{120};
inline constexpr std::chrono::milliseconds kExtensionReadyPoll{250};

// Polls the daemon's list until the extension runs from this payload, in its live mode, with a
// control socket that accepts a connection; the last reason when the time is up.
Status extension_reconcile_wait_ready(std::string_view admin_socket, const RequiredExtension& required,
                                      std::chrono::milliseconds timeout, std::chrono::milliseconds interval,
                                      const WaitClock& clock, const RunnerBounds& bounds);

// --ensure-extensions and the first provisioning step for a pinned extension: digest checked,
// installed unless a refusal, then waited for.
Status runner_ensure_required_extensions(const manifest::LaunchManifest& manifest, const BackendContext& context);

// The manifest's extension, provisioned APKs (a newer installed version is kept) and
// install-only APKs, in that order; the first error ends it.
Status runner_provision_packages(const manifest::LaunchManifest& manifest, const BackendContext& context);

// True only when the device holds the package with a strictly higher version code, so an equal
// one is installed again.
bool provisioned_apk_installed_is_newer(const std::vector<protocol::AppSummary>& installed,
                                        const manifest::ProvisionedApk& apk);
Status provisioned_apk_package_matches(const manifest::ProvisionedApk& apk, const protocol::AppSummary& installed);

}  // namespace korvo::runner
