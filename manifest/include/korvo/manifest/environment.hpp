#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "korvo/manifest/env_list.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"

namespace korvo::manifest {

// The host variables that a session inherits from the runner, in the order they are passed.
inline constexpr std::array<std::string_view, 7> kHostDisplayVariables = {
    "WAYLAND_DISPLAY", "GAMESCOPE_WAYLAND_DISPLAY", "DISPLAY",           "XAUTHORITY",
    "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",  "DESKTOP_STARTUP_ID",
};

// For a Capsule or host-package manifest, replaces every KORVO_CAPSULE_REAL_HOME entry by one
// at the end holding `real_home`; other manifests are left as they are. A home that is not
// valid UTF-8 is refused rather than passed on as a different path.
Status manifest_env_set_capsule_real_home(LaunchManifest& manifest, std::string_view real_home);

// The runner's own values of the host display variables that are set, non-empty and UTF-8.
EnvList host_display_env_snapshot();

// The host's values win: each replaces the first entry of its name or is appended. With
// KORVO_NATIVE_WAYLAND=1 in `env`, DISPLAY is removed and not passed.
void manifest_env_pass_host_display(LaunchManifest& manifest, const EnvList& snapshot);

// The pairs of a gamescope environment text that `env` lacks: lines "KEY=VALUE" (split at the
// first "=", nothing trimmed, a "\r" before the line end dropped) whose key is a host display
// variable not in `env` and whose value is not empty.
EnvList collect_gamescope_environment_pairs(std::string_view text, const EnvList& env);

// The display variables that a gamescope session published in `<dir>/gamescope-environment`,
// kept only when the GAMESCOPE_WAYLAND_DISPLAY they name exists in `dir`; empty when `env`
// already has that variable or the file cannot be read, which is also so for anything but a
// regular file there (a FIFO, a device), never waited on.
EnvList gamescope_display_from_environment_file(const EnvList& env, std::string_view dir);

// Where the host's audio sockets are: an absolute override; else a runtime directory under
// /run/user/ or holding pipewire-0 or pulse/native; else `user_runtime_dir` when it is a
// directory; else an absolute runtime directory; else none.
std::optional<std::string> host_audio_runtime_dir(std::optional<std::string_view> override_dir,
                                                  std::optional<std::string_view> runtime_dir,
                                                  std::string_view user_runtime_dir);

// The directory for the runner's saved desktop state: the last HOME of `env`, else its last
// KORVO_LAUNCHER_RUNTIME_DIR, else `remote_root`/run.
std::string manifest_home_or_runtime_dir(const LaunchManifest& manifest);
// The launcher runtime directory: the last KORVO_LAUNCHER_RUNTIME_DIR of `env`, else
// `remote_root`/run.
std::string manifest_launcher_runtime_dir(const LaunchManifest& manifest);

}  // namespace korvo::manifest
