#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/process_env.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// The user's real home: KORVO_CAPSULE_REAL_HOME when present (even empty), else HOME; it must
// be absolute.
Result<std::string> runner_real_home(const ProcessEnv& env);

struct CapsuleRootPair {
  std::string state_root;
  std::string runtime_root;
  friend bool operator==(const CapsuleRootPair&, const CapsuleRootPair&) = default;
};

// KORVO_STATE_ROOT and KORVO_RUNTIME_ROOT, else the Flatpak pair; one of a pair alone is an
// error naming both.
Result<std::optional<CapsuleRootPair>> runner_capsule_roots_from_env(const ProcessEnv& env);

// The ADB port given from outside: digits (one leading "+") of a 16-bit number of at least 1024.
Result<std::uint16_t> parse_port_number(std::string_view text);

// Puts the port after the daemon's first "--adb-server-port" and into KORVO_ADB_SERVER_PORT;
// nothing changes when the daemon takes no such argument.
Status manifest_set_adb_server_port(manifest::LaunchManifest& manifest, std::uint16_t port);

// The session directory given from outside: it must be absolute; it also becomes the value of
// every KORVO_DIAGNOSTICS_DIR entry.
Status manifest_apply_session_dir(manifest::LaunchManifest& manifest, std::string_view dir);

// KORVO_ADB_PORT, then KORVO_SESSION_DIR; the first error ends it.
Status runner_session_settings_from_env(manifest::LaunchManifest& manifest, const ProcessEnv& env);

// A plain bundle outside Flatpak and Capsule state roots gets the libvulkan.so alias.
bool runner_should_stage_libvulkan_alias(const manifest::LaunchManifest& manifest, const ProcessEnv& env);

void env_list_push(manifest::EnvList& env, std::string name, std::string value);
const manifest::EnvEntry* env_list_find_window_vulkan_loader_dir(const manifest::EnvList& env);
void env_list_remove_host_audio_runtime_dir(manifest::EnvList& env);
manifest::EnvList env_list_without_native_wayland(const manifest::EnvList& env);

}  // namespace korvo::runner
