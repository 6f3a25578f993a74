#include "korvo/manifest/launch_manifest.hpp"

#include "korvo/support/file.hpp"
#include "list_reader.hpp"
#include "record_reader.hpp"

namespace korvo::manifest {
namespace {

using detail::defaulted;
using detail::optional;
using detail::required;

constexpr std::string_view kDeliveryNames[] = {"archive", "flatpak", "direct", "steam-depot"};
constexpr std::string_view kWebViewNames[] = {"none", "cef"};

using CP = CapsulePolicy;
constexpr detail::Record<CP, 13> kCapsulePolicy{
    "struct CapsulePolicy",
    "struct CapsulePolicy with 13 elements",
    true,
    {{
        required<CP, &CP::product_id, toml_read_text>("product_id"),
        required<CP, &CP::product_name, toml_read_text>("product_name"),
        required<CP, &CP::delivery, toml_read_capsule_delivery>("delivery"),
        required<CP, &CP::esb_path, toml_read_text>("esb_path"),
        required<CP, &CP::esb_sha256, toml_read_text>("esb_sha256"),
        required<CP, &CP::primary_package, toml_read_text>("primary_package"),
        required<CP, &CP::component_packages, toml_read_text_list>("component_packages"),
        defaulted<CP, &CP::extension_package_names, toml_read_text_list>("extension_package_names"),
        optional<CP, &CP::entry_activity, toml_read_optional_text>("entry_activity"),
        required<CP, &CP::shell_enabled, toml_read_bool>("shell_enabled"),
        required<CP, &CP::webview, toml_read_capsule_webview>("webview"),
        optional<CP, &CP::input_profile_path, toml_read_optional_text>("input_profile_path"),
        optional<CP, &CP::input_profile_sha256, toml_read_optional_text>("input_profile_sha256"),
    }},
};

using EI = ExtensionInstall;
constexpr detail::Record<EI, 6> kExtensionInstall{
    "struct ExtensionInstall",
    "struct ExtensionInstall with 6 elements",
    false,
    {{
        required<EI, &EI::id, toml_read_text>("id"),
        required<EI, &EI::bundle_path, toml_read_text>("bundle_path"),
        required<EI, &EI::clear_data, toml_read_bool>("clear_data"),
        required<EI, &EI::live_enabled, toml_read_bool>("live_enabled"),
        defaulted<EI, &EI::sha256, toml_read_optional_text>("sha256"),
        defaulted<EI, &EI::version, toml_read_optional_text>("version"),
    }},
};

using PA = ProvisionedApk;
constexpr detail::Record<PA, 3> kProvisionedApk{
    "struct ProvisionedApk",
    "struct ProvisionedApk with 3 elements",
    false,
    {{
        required<PA, &PA::package_name, toml_read_text>("package_name"),
        required<PA, &PA::version_code, toml_read_u64>("version_code"),
        required<PA, &PA::apk_path, toml_read_text>("apk_path"),
    }},
};

using LM = LaunchManifest;
constexpr detail::Record<LM, 21> kLaunchManifest{
    "struct LaunchManifest",
    "struct LaunchManifest with 21 elements",
    false,
    {{
        required<LM, &LM::remote_root, toml_read_text>("remote_root"),
        required<LM, &LM::graphics_backend, toml_read_text>("graphics_backend"),
        required<LM, &LM::adb_port, toml_read_u16>("adb_port"),
        required<LM, &LM::control_socket_path, toml_read_text>("control_socket_path"),
        required<LM, &LM::env, toml_read_env_list>("env"),
        required<LM, &LM::daemon_binary, toml_read_text>("daemon_binary"),
        required<LM, &LM::daemon_args, toml_read_text_list>("daemon_args"),
        required<LM, &LM::launcher_cli_binary, toml_read_text>("launcher_cli_binary"),
        required<LM, &LM::shell_binary, toml_read_text>("shell_binary"),
        required<LM, &LM::apps_ui_binary, toml_read_text>("apps_ui_binary"),
        defaulted<LM, &LM::launcher_ui_binary, toml_read_optional_text>("launcher_ui_binary"),
        defaulted<LM, &LM::mobile_ui_binary, toml_read_optional_text>("mobile_ui_binary"),
        defaulted<LM, &LM::extension_install, toml_read_optional_extension_install>("extension_install"),
        defaulted<LM, &LM::install_apk_paths, toml_read_text_list>("install_apk_paths"),
        defaulted<LM, &LM::provisioned_apks, toml_read_provisioned_apk_list>("provisioned_apks"),
        optional<LM, &LM::apk_path, toml_read_optional_text>("apk_path"),
        optional<LM, &LM::activity, toml_read_optional_text>("activity"),
        required<LM, &LM::headless, toml_read_bool>("headless"),
        required<LM, &LM::session_dir, toml_read_text>("session_dir"),
        defaulted<LM, &LM::capsule, toml_read_optional_capsule_policy>("capsule"),
        defaulted<LM, &LM::host_package_id, toml_read_optional_text>("host_package_id"),
    }},
};

}  // namespace

TomlResult<CapsuleDelivery> capsule_delivery_from_text(std::string_view text) {
  return detail::enum_from_text<CapsuleDelivery>(text, kDeliveryNames);
}
TomlResult<CapsuleWebView> capsule_webview_from_text(std::string_view text) {
  return detail::enum_from_text<CapsuleWebView>(text, kWebViewNames);
}
TomlResult<CapsuleDelivery> toml_read_capsule_delivery(TomlValue&& value) {
  return detail::read_enum<CapsuleDelivery>(std::move(value), kDeliveryNames);
}
TomlResult<CapsuleWebView> toml_read_capsule_webview(TomlValue&& value) {
  return detail::read_enum<CapsuleWebView>(std::move(value), kWebViewNames);
}

TomlResult<LaunchManifest> launch_manifest_from_toml(TomlValue&& value) {
  return detail::record_from_toml(kLaunchManifest, std::move(value));
}
TomlResult<CapsulePolicy> capsule_policy_from_toml(TomlValue&& value) {
  return detail::record_from_toml(kCapsulePolicy, std::move(value));
}
TomlResult<ProvisionedApk> provisioned_apk_from_toml(TomlValue&& value) {
  return detail::record_from_toml(kProvisionedApk, std::move(value));
}
TomlResult<ExtensionInstall> extension_install_from_toml(TomlValue&& value) {
  return detail::record_from_toml(kExtensionInstall, std::move(value));
}

TomlResult<LaunchManifest> launch_manifest_from_table(TomlValue&& table) {
  return detail::record_from_table(kLaunchManifest, std::move(table));
}
TomlResult<CapsulePolicy> capsule_policy_from_table(TomlValue&& table) {
  return detail::record_from_table(kCapsulePolicy, std::move(table));
}
TomlResult<ExtensionInstall> extension_install_from_table(TomlValue&& table) {
  return detail::record_from_table(kExtensionInstall, std::move(table));
}
TomlResult<ProvisionedApk> provisioned_apk_from_table(TomlValue&& table) {
  return detail::record_from_table(kProvisionedApk, std::move(table));
}

TomlResult<CapsulePolicy> toml_read_optional_capsule_policy(TomlValue&& value) {
  return capsule_policy_from_toml(std::move(value));
}
TomlResult<ExtensionInstall> toml_read_optional_extension_install(TomlValue&& value) {
  return extension_install_from_toml(std::move(value));
}
TomlResult<std::vector<ProvisionedApk>> toml_read_provisioned_apk_list(TomlValue&& value) {
  return detail::read_list<ProvisionedApk>(std::move(value), provisioned_apk_from_toml);
}

Result<LaunchManifest> read_launch_manifest(std::string_view text) {
  return detail::read_document<LaunchManifest>(text, launch_manifest_from_toml);
}

Result<LaunchManifest> read_launch_manifest_file(const std::string& path) {
  auto text = read_regular_file_utf8(path, kLaunchManifestMaxBytes);
  if (!text) return std::unexpected(text.error().with_context("read manifest"));
  return read_launch_manifest(*text);
}

}  // namespace korvo::manifest
