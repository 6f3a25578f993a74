#pragma once

// A staged bundle: the directory whose bin/ holds this korvo beside the runner, with its
// launch.manifest at the top. The app commands start the bundle's stack through its runner; every
// other command takes its runtime directory from the manifest.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/wait_clock.hpp"

namespace korvo::cli {

struct StagedBundle {
  std::string root;
  manifest::LaunchManifest manifest;  // path tokens expanded, environment completed
};

inline constexpr std::chrono::milliseconds readiness_poll_interval{250};
inline constexpr std::chrono::seconds readiness_budget{60};

// The bundle around the running executable, or none for any failure (not in a bin directory,
// no readable manifest, no home, roots that do not resolve); nothing is reported.
std::optional<StagedBundle> staged_bundle_env();
// The same for an executable path, as the system reports it with links resolved.
std::optional<StagedBundle> staged_bundle_at(std::string_view executable);

// The manifest env's last KORVO_LAUNCHER_RUNTIME_DIR, unless the variable is present in this
// process's environment (`variable_present`) or no bundle is found.
std::optional<std::string> staged_launcher_runtime_dir(bool variable_present);

// The control socket answers a Ping, and no daemon of another release owns its directory.
bool staged_stack_is_up(std::string_view control_socket_path, const manifest::LaunchManifest& manifest,
                        std::string_view bundle_root);

// The boot lock beside the control socket: its extension replaced by "boot.lock".
std::string staged_boot_lock_path(std::string_view control_socket_path);

// This process's environment with the entries set on top in order (a later name wins).
std::vector<std::string> environment_with(const manifest::EnvList& entries);

// Brings the stack up and waits until the deployment is ready; gives the admin socket. Without
// a bundle it is the ordinary daemon start of korvo, without the readiness wait.
Result<std::string> start_staged_stack(const std::optional<StagedBundle>& bundle,
                                       const WaitClock& clock = WaitClock::system());

}  // namespace korvo::cli
