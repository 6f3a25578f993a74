#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/process_env.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// Where the sandbox keeps what korvo-flatpak reads. Fixed inside Flatpak; tests point them into
// temporary trees.
struct FlatpakSandboxPaths {
  std::string entry_file = "/app/share/korvo/flatpak-entry.toml";
  std::string info_file = "/.flatpak-info";
  std::string app_dir = "/app";
};

// Who and where a sandbox is, as the host engine's command lines need it.
struct FlatpakInstance {
  std::string app_id;
  std::string branch;         // "stable" or "devel"
  std::string app_path;       // the deployment's files directory on the host
  std::string instance_path;  // the per-user instance directory on the host
  std::string runtime_root;
  std::string host_data_home;  // the host home's .local/share
};

using FlatpakInfoSection = std::map<std::string, std::string, std::less<>>;
using FlatpakInfo = std::map<std::string, FlatpakInfoSection, std::less<>>;

// The INI text of /.flatpak-info: sections and their keys, later keys replacing earlier ones.
Result<FlatpakInfo> flatpak_parse_info(std::string_view text);

Status flatpak_validate_app_id(std::string_view app_id);
Result<std::string> flatpak_info_field(const FlatpakInfoSection& section, std::string_view key);
// An absolute path without ".." components, rebuilt without "." and repeated or final slashes.
Result<std::string> flatpak_checked_absolute_path(std::string_view path);
Status flatpak_check_pinned_deployment(std::string_view app_path, std::string_view app_id, std::string_view branch,
                                       std::string_view commit);

Result<FlatpakInstance> flatpak_read_instance_info(std::string_view info_text, std::string_view app_id,
                                                   std::string_view runtime_dir);

// Asks the host (flatpak-spawn, found on the PATH of `env`) whether the deployment and instance
// directories exist under exactly these names.
Status flatpak_check_host_path_canonical(const FlatpakInstance& instance, const ProcessEnv& env);

// The deployment's own program, launch manifest and integrity list are regular files.
Status flatpak_check_deployment_complete(std::string_view app_dir);

}  // namespace korvo::runner
