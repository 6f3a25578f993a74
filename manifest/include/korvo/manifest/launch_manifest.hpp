#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/manifest/env_list.hpp"
#include "korvo/manifest/toml.hpp"
#include "korvo/support/error.hpp"

namespace korvo::manifest {

enum class CapsuleDelivery : std::uint8_t { Archive, Flatpak, Direct, SteamDepot };
enum class CapsuleWebView : std::uint8_t { None, Cef };

// The Capsule policy of a single-product bundle.
struct CapsulePolicy {
  std::string product_id;
  std::string product_name;
  CapsuleDelivery delivery = CapsuleDelivery::Archive;
  std::string esb_path;
  std::string esb_sha256;
  std::string primary_package;
  std::vector<std::string> component_packages;
  std::vector<std::string> extension_package_names;
  std::optional<std::string> entry_activity;
  bool shell_enabled = false;
  CapsuleWebView webview = CapsuleWebView::None;
  std::optional<std::string> input_profile_path;
  std::optional<std::string> input_profile_sha256;
  friend bool operator==(const CapsulePolicy&, const CapsulePolicy&) = default;
};

// The extension that the runner installs once the daemon is up.
struct ExtensionInstall {
  std::string id;
  std::string bundle_path;
  bool clear_data = false;
  bool live_enabled = false;
  std::optional<std::string> sha256;
  std::optional<std::string> version;
  friend bool operator==(const ExtensionInstall&, const ExtensionInstall&) = default;
};

// A package provisioned at a given version.
struct ProvisionedApk {
  std::string package_name;
  std::uint64_t version_code = 0;
  std::string apk_path;
  friend bool operator==(const ProvisionedApk&, const ProvisionedApk&) = default;
};

// A bundle's `launch.manifest`: a plain value, read once and then changed only in memory.
struct LaunchManifest {
  std::string remote_root;
  std::string graphics_backend;
  std::uint16_t adb_port = 0;
  std::string control_socket_path;
  EnvList env;
  std::string daemon_binary;
  std::vector<std::string> daemon_args;
  std::string launcher_cli_binary;
  std::string shell_binary;
  std::string apps_ui_binary;
  std::optional<std::string> launcher_ui_binary;
  std::optional<std::string> mobile_ui_binary;
  std::optional<ExtensionInstall> extension_install;
  std::vector<std::string> install_apk_paths;
  std::vector<ProvisionedApk> provisioned_apks;
  std::optional<std::string> apk_path;
  std::optional<std::string> activity;
  bool headless = false;
  std::string session_dir;
  std::optional<CapsulePolicy> capsule;
  std::optional<std::string> host_package_id;
  friend bool operator==(const LaunchManifest&, const LaunchManifest&) = default;
};

// The record dispatch: a table (or inline table) is read by key, an array by position, a
// date-time as a one-entry table; any other value is refused with the record's description.
TomlResult<LaunchManifest> launch_manifest_from_toml(TomlValue&& value);
TomlResult<CapsulePolicy> capsule_policy_from_toml(TomlValue&& value);
TomlResult<ProvisionedApk> provisioned_apk_from_toml(TomlValue&& value);
TomlResult<ExtensionInstall> extension_install_from_toml(TomlValue&& value);

// The table form alone.
TomlResult<LaunchManifest> launch_manifest_from_table(TomlValue&& table);
TomlResult<CapsulePolicy> capsule_policy_from_table(TomlValue&& table);
TomlResult<ExtensionInstall> extension_install_from_table(TomlValue&& table);
TomlResult<ProvisionedApk> provisioned_apk_from_table(TomlValue&& table);

// Readers of the record-valued fields.
TomlResult<CapsulePolicy> toml_read_optional_capsule_policy(TomlValue&& value);
TomlResult<ExtensionInstall> toml_read_optional_extension_install(TomlValue&& value);
TomlResult<std::vector<ProvisionedApk>> toml_read_provisioned_apk_list(TomlValue&& value);

TomlResult<CapsuleDelivery> capsule_delivery_from_text(std::string_view text);
TomlResult<CapsuleWebView> capsule_webview_from_text(std::string_view text);
TomlResult<CapsuleDelivery> toml_read_capsule_delivery(TomlValue&& value);
TomlResult<CapsuleWebView> toml_read_capsule_webview(TomlValue&& value);

// The most of a `launch.manifest` file that is read: far beyond any real manifest, it keeps a
// device, a huge file or a document of countless tiny tables from taking the memory.
inline constexpr std::size_t kLaunchManifestMaxBytes = std::size_t{1} << 20;

// Reads the whole text of `launch.manifest`. On failure the error's text is the report that
// users read (see TomlReadError::report), ending with a line feed; no partial record is kept.
Result<LaunchManifest> read_launch_manifest(std::string_view text);

// Reads a `launch.manifest` file, only a regular one of at most kLaunchManifestMaxBytes: a
// device, a FIFO (without waiting for a writer), a directory or a bigger file is refused unread.
// A failed read is "read manifest: {why}" ("{path} is not a regular file", "{path} is larger
// than {max} bytes", or the system's text); a failed parse is the report, as above.
Result<LaunchManifest> read_launch_manifest_file(const std::string& path);

}  // namespace korvo::manifest
