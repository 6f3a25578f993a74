/*
 * Starts the Steam Deck session by handing it to the bundle's launch wrapper instead of starting a
 * backend. The start checks the wrapper, prepares the session directories, and spawns the wrapper
 * with a copy of the manifest whose environment deck_session_env has rewritten.
 */
#include "session/deck_session.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include "backend/components.hpp"
#include "korvo/manifest/environment.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"
#include "session/directories.hpp"
#include "session/environment.hpp"

namespace korvo::runner {

std::string deck_wrapper_path(const manifest::LaunchManifest& manifest) {
  return fmt::format("{}/korvo-steam-launch.sh", without_trailing_slashes(manifest.remote_root));
}

manifest::EnvList deck_session_env(const manifest::EnvList& env, const std::optional<std::string>& host_audio_dir) {
  manifest::EnvList out = env_list_without_native_wayland(env);
  if (!host_audio_dir) return out;
  // Removed before the push, since the list can hold one name twice and an inherited value would
  // stand ahead of the new one.
  env_list_remove_host_audio_runtime_dir(out);
  env_list_push(out, "KORVO_HOST_AUDIO_RUNTIME_DIR", utf8_lossy(*host_audio_dir));
  for (manifest::EnvEntry& pair : manifest::gamescope_display_from_environment_file(out, *host_audio_dir)) {
    out.push_back(std::move(pair));
  }
  return out;
}

Status runner_run_deck_session(const manifest::LaunchManifest& manifest, const std::optional<std::string>& host_audio_dir,
                               const BackendContext& context) {
  std::string wrapper = deck_wrapper_path(manifest);
  struct stat st {};
  if (::stat(wrapper.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return fail(ErrorKind::NotFound, fmt::format("--deck requires the staged launch wrapper at {}", wrapper));
  }
  // Comes after the wrapper check, so a bundle without a wrapper fails before directories are made
  // or old sockets removed.
  if (auto made = runner_prepare_session_dirs(manifest, context.env); !made) return made;
  // The caller's manifest stays as it is; the changed environment reaches just this component.
  manifest::LaunchManifest deck = manifest;
  deck.env = deck_session_env(manifest.env, host_audio_dir);
  if (auto started = runner_spawn_component(wrapper, {}, deck, "launcher-deck", context); !started) return started;
  log::line("Steam Deck session supervisor started");
  return {};
}

}  // namespace korvo::runner
