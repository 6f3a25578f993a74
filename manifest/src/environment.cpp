#include "korvo/manifest/environment.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::manifest {
namespace {

bool is_host_display_variable(std::string_view name) {
  return std::find(kHostDisplayVariables.begin(), kHostDisplayVariables.end(), name) !=
         kHostDisplayVariables.end();
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string remote_root_run(const LaunchManifest& m) {
  std::string_view root = m.remote_root;
  while (root.ends_with('/')) root.remove_suffix(1);
  return std::string(root) + "/run";
}

}  // namespace

Status manifest_env_set_capsule_real_home(LaunchManifest& m, std::string_view real_home) {
  if (!m.capsule && !m.host_package_id) return {};
  if (!utf8_valid(real_home)) {
    return fail(ErrorKind::InvalidInput,
                fmt::format("real home is not valid UTF-8: {}", utf8_lossy(real_home)));
  }
  env_list_remove(m.env, "KORVO_CAPSULE_REAL_HOME");
  m.env.push_back({"KORVO_CAPSULE_REAL_HOME", std::string(real_home)});
  return {};
}

EnvList host_display_env_snapshot() {
  EnvList out;
  for (std::string_view name : kHostDisplayVariables) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value || !*value || !utf8_valid(value)) continue;
    out.push_back({std::string(name), value});
  }
  return out;
}

void manifest_env_pass_host_display(LaunchManifest& m, const EnvList& snapshot) {
  bool native_wayland = std::any_of(m.env.begin(), m.env.end(), [](const EnvEntry& e) {
    return e.name == "KORVO_NATIVE_WAYLAND" && e.value == "1";
  });
  if (native_wayland) env_list_remove(m.env, "DISPLAY");
  for (const EnvEntry& host : snapshot) {
    if (host.value.empty() || !is_host_display_variable(host.name)) continue;
    if (native_wayland && host.name == "DISPLAY") continue;
    auto it = std::find_if(m.env.begin(), m.env.end(), [&](const EnvEntry& e) { return e.name == host.name; });
    if (it != m.env.end()) {
      it->value = host.value;
    } else {
      m.env.push_back(host);
    }
  }
}

EnvList collect_gamescope_environment_pairs(std::string_view text, const EnvList& env) {
  EnvList out;
  while (!text.empty()) {
    std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq);
    std::string_view value = line.substr(eq + 1);
    if (value.empty() || !is_host_display_variable(key) || env_list_first(env, key)) continue;
    out.push_back({std::string(key), std::string(value)});
  }
  return out;
}

EnvList gamescope_display_from_environment_file(const EnvList& env, std::string_view dir) {
  if (env_list_first(env, "GAMESCOPE_WAYLAND_DISPLAY")) return {};
  // gamescope writes it as a file: anything else there (a FIFO would hold the start for good) is
  // as good as none.
  auto text = read_regular_file_utf8(path_join(dir, "gamescope-environment"));
  if (!text) return {};
  EnvList pairs = collect_gamescope_environment_pairs(*text, env);
  bool display_exists = std::any_of(pairs.begin(), pairs.end(), [&](const EnvEntry& e) {
    return e.name == "GAMESCOPE_WAYLAND_DISPLAY" && exists(path_join(dir, e.value));
  });
  return display_exists ? pairs : EnvList{};
}

std::optional<std::string> host_audio_runtime_dir(std::optional<std::string_view> override_dir,
                                                  std::optional<std::string_view> runtime_dir,
                                                  std::string_view user_runtime_dir) {
  if (override_dir && override_dir->starts_with('/')) return std::string(*override_dir);
  if (runtime_dir) {
    if (path_starts_with(*runtime_dir, "/run/user/") ||
        exists(path_join(*runtime_dir, "pipewire-0")) ||
        exists(path_join(*runtime_dir, "pulse/native"))) {
      return std::string(*runtime_dir);
    }
  }
  std::string user(user_runtime_dir);
  if (user.starts_with('/') && is_directory(user)) return user;
  if (runtime_dir && runtime_dir->starts_with('/')) return std::string(*runtime_dir);
  return std::nullopt;
}

std::string manifest_home_or_runtime_dir(const LaunchManifest& m) {
  if (const EnvEntry* home = env_list_last(m.env, "HOME")) return home->value;
  return manifest_launcher_runtime_dir(m);
}

std::string manifest_launcher_runtime_dir(const LaunchManifest& m) {
  if (const EnvEntry* dir = env_list_last(m.env, "KORVO_LAUNCHER_RUNTIME_DIR")) return dir->value;
  return remote_root_run(m);
}

}  // namespace korvo::manifest
