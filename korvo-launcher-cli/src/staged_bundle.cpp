/*
 * Finds the staged bundle that the running program belongs to by walking up from its own path: the
 * program's directory has to be named bin, and the directory above that has to hold a readable
 * launch.manifest. The manifest's paths are then expanded and its environment completed before the
 * bundle is handed out. The runtime directory lookup works on that completed environment. Each
 * step that fails ends the search with nothing and keeps no reason.
 */
#include "staged_bundle.hpp"

#include <cstdlib>

#include "korvo/manifest/capsule_roots.hpp"
#include "korvo/manifest/environment.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::cli {

namespace {

// The view points into the process environment, so it holds only until that changes. A variable
// set to an empty string is a value here, not nothing.
std::optional<std::string_view> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

std::optional<StagedBundle> staged_bundle_env() {
  auto executable = current_executable_path();
  if (!executable) return std::nullopt;
  auto bin = path_parent(*executable);
  if (!bin || bin->empty()) return std::nullopt;
  auto bin_name = path_file_name(*bin);
  if (!bin_name || !utf8_valid(*bin_name) || *bin_name != "bin") return std::nullopt;
  auto root = path_parent(*bin);
  if (!root || root->empty()) return std::nullopt;

  StagedBundle bundle;
  bundle.root = std::string(*root);
  auto text = read_file_utf8(path_join(bundle.root, "launch.manifest"));
  if (!text) return std::nullopt;
  auto manifest = manifest::read_launch_manifest(*text);
  if (!manifest) return std::nullopt;
  bundle.manifest = std::move(*manifest);

  // KORVO_CAPSULE_REAL_HOME wins over HOME, even when it is set but empty.
  auto real_home = env_value("KORVO_CAPSULE_REAL_HOME");
  if (!real_home) real_home = env_value("HOME");
  if (!real_home) return std::nullopt;
  if (!manifest::manifest_resolve_default_capsule_roots(bundle.manifest, bundle.root, *real_home,
                                                        env_value("XDG_RUNTIME_DIR"))) {
    return std::nullopt;
  }
  if (!manifest::manifest_env_set_capsule_real_home(bundle.manifest, *real_home)) return std::nullopt;
  manifest::manifest_env_pass_host_display(bundle.manifest, manifest::host_display_env_snapshot());
  return bundle;
}

std::optional<std::string> staged_launcher_runtime_dir(bool env_var_present) {
  // Checked first, so no manifest is read when the answer would go unused.
  if (env_var_present) return std::nullopt;
  auto bundle = staged_bundle_env();
  if (!bundle) return std::nullopt;
  const auto* entry = manifest::env_list_last(bundle->manifest.env, "KORVO_LAUNCHER_RUNTIME_DIR");
  if (entry == nullptr) return std::nullopt;
  return entry->value;
}

}  // namespace korvo::cli
