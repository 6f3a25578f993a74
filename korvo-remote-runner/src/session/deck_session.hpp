#pragma once

#include <optional>
#include <string>

#include "backend/readiness.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// "<remote_root>/korvo-steam-launch.sh", trailing slashes of the root dropped.
std::string deck_wrapper_path(const manifest::LaunchManifest& manifest);

// The wrapper's environment: the session environment without KORVO_NATIVE_WAYLAND (the wrapper
// keeps DISPLAY); with a host audio directory, exactly one KORVO_HOST_AUDIO_RUNTIME_DIR naming
// it and the display pairs gamescope published there appended.
manifest::EnvList deck_session_env(const manifest::EnvList& env, const std::optional<std::string>& host_audio_dir);

// With --deck the runner starts no backend: it prepares the session directories, starts the
// bundle's launch wrapper detached as "launcher-deck" and ends; the wrapper runs the session.
Status runner_run_deck_session(const manifest::LaunchManifest& manifest, const std::optional<std::string>& host_audio_dir,
                               const BackendContext& context);

}  // namespace korvo::runner
