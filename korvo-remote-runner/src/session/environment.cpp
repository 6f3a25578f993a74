/*
 * Applies settings from the runner's own environment to the launch manifest and offers small
 * helpers for editing environment lists. Values from outside are checked before they are written,
 * and a bad one comes back as an InvalidInput error. The list helpers work on a plain sequence in
 * which a name may occur more than once, so replacing a value means removing the old entry before
 * appending.
 */
#include "session/environment.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "korvo/protocol/json_error.hpp"
#include "korvo/support/decimal.hpp"

namespace korvo::runner {
namespace {

// Three outcomes: both set gives the pair, neither gives a success holding no pair, and one alone
// is an error.
Result<std::optional<CapsuleRootPair>> root_pair(const ProcessEnv& env, std::string_view state, std::string_view runtime) {
  auto s = env.get(state);
  auto r = env.get(runtime);
  if (s && r) return CapsuleRootPair{std::string(*s), std::string(*r)};
  if (s || r) return fail(ErrorKind::InvalidInput, fmt::format("{} and {} must be set together", state, runtime));
  return std::optional<CapsuleRootPair>{};
}

}  // namespace

Result<std::string> runner_real_home(const ProcessEnv& env) {
  auto home = env.has("KORVO_CAPSULE_REAL_HOME") ? env.get("KORVO_CAPSULE_REAL_HOME") : env.get("HOME");
  if (!home || !home->starts_with('/')) return fail(ErrorKind::InvalidInput, "inherited HOME must be an absolute path");
  return std::string(*home);
}

// An error in the first pair is returned at once, so a half-set KORVO_STATE_ROOT pair is not
// covered up by a complete Flatpak pair.
Result<std::optional<CapsuleRootPair>> runner_capsule_roots_from_env(const ProcessEnv& env) {
  auto plain = root_pair(env, "KORVO_STATE_ROOT", "KORVO_RUNTIME_ROOT");
  if (!plain || *plain) return plain;
  return root_pair(env, "KORVO_FLATPAK_STATE_ROOT", "KORVO_FLATPAK_RUNTIME_ROOT");
}

// 1024 is the lowest port accepted; 1023 is too low and 65536 does not fit the type, and both end
// in the same message.
Result<std::uint16_t> parse_port_number(std::string_view text) {
  auto port = parse_unsigned_decimal<std::uint16_t>(text);
  if (!port || *port < 1024) {
    return fail(ErrorKind::InvalidInput,
                fmt::format("KORVO_ADB_PORT must be a port in 1024..=65535, got {}", protocol::debug_quoted(text)));
  }
  return *port;
}

// Both early returns come before the first write, so the manifest is untouched when the argument
// is absent or lacks its value. After that the argument, adb_port and the environment entry all
// carry the same port.
Status manifest_set_adb_server_port(manifest::LaunchManifest& manifest, std::uint16_t port) {
  auto& args = manifest.daemon_args;
  auto it = std::find(args.begin(), args.end(), "--adb-server-port");
  if (it == args.end()) return {};
  if (it + 1 == args.end()) return fail(ErrorKind::InvalidInput, "--adb-server-port is missing its value");
  *(it + 1) = fmt::format("{}", port);
  manifest.adb_port = port;
  manifest::env_list_remove(manifest.env, "KORVO_ADB_SERVER_PORT");
  manifest.env.push_back({"KORVO_ADB_SERVER_PORT", fmt::format("{}", port)});
  return {};
}

// Changes the diagnostics entries that exist and adds none.
Status manifest_apply_session_dir(manifest::LaunchManifest& manifest, std::string_view dir) {
  if (!dir.starts_with('/')) {
    return fail(ErrorKind::InvalidInput, fmt::format("KORVO_SESSION_DIR must be absolute, got {}", protocol::debug_quoted(dir)));
  }
  manifest.session_dir = std::string(dir);
  for (manifest::EnvEntry& e : manifest.env) {
    if (e.name == "KORVO_DIAGNOSTICS_DIR") e.value = std::string(dir);
  }
  return {};
}

// The port is written before the session directory is checked, so an error from the directory
// leaves a manifest that already has the new port.
Status runner_session_settings_from_env(manifest::LaunchManifest& manifest, const ProcessEnv& env) {
  if (auto text = env.get("KORVO_ADB_PORT")) {
    auto port = parse_port_number(*text);
    if (!port) return std::unexpected(std::move(port.error()));
    if (auto set = manifest_set_adb_server_port(manifest, *port); !set) return set;
  }
  if (auto dir = env.get("KORVO_SESSION_DIR")) return manifest_apply_session_dir(manifest, *dir);
  return {};
}

// runner_prepare_session_dirs tests the same three conditions for a plain bundle; a change to what
// counts as one concerns both places.
bool runner_should_stage_libvulkan_alias(const manifest::LaunchManifest& manifest, const ProcessEnv& env) {
  return !env.has("KORVO_FLATPAK_ID") && !env.has("KORVO_STATE_ROOT") && !manifest.host_package_id;
}

void env_list_push(manifest::EnvList& env, std::string name, std::string value) {
  env.push_back({std::move(name), std::move(value)});
}

const manifest::EnvEntry* env_list_find_window_vulkan_loader_dir(const manifest::EnvList& env) {
  return manifest::env_list_first(env, "KORVO_WINDOW_VULKAN_LOADER_DIR");
}

void env_list_remove_host_audio_runtime_dir(manifest::EnvList& env) {
  manifest::env_list_remove(env, "KORVO_HOST_AUDIO_RUNTIME_DIR");
}

// Builds a new list and leaves the given one alone, so a caller can pass the manifest's own
// environment.
manifest::EnvList env_list_without_native_wayland(const manifest::EnvList& env) {
  manifest::EnvList out;
  for (const manifest::EnvEntry& e : env) {
    if (e.name != "KORVO_NATIVE_WAYLAND") out.push_back(e);
  }
  return out;
}

}  // namespace korvo::runner
