#pragma once

#include <optional>
#include <string>
#include <vector>

#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/protocol/apps.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// An extension whose payload the bundle pins by digest and version.
struct RequiredExtension {
  std::string id;
  std::string bundle_path;
  std::string sha256;  // 64 lowercase hexadecimal digits
  std::string version;
  bool live_enabled = false;
  friend bool operator==(const RequiredExtension&, const RequiredExtension&) = default;
};

// None for a plain extension (neither sha256 nor version); an error for a half or malformed pin.
Result<std::optional<RequiredExtension>> required_extension_check(const manifest::ExtensionInstall& extension);

// The file's SHA-256 as 64 lowercase hexadecimal digits; the error is the system's text.
Result<std::string> file_sha256_hex(const std::string& path);

// True only when the device holds the package with a strictly higher version code, so an equal
// one is installed again.
bool provisioned_apk_installed_is_newer(const std::vector<protocol::AppSummary>& installed,
                                        const manifest::ProvisionedApk& apk);
Status provisioned_apk_package_matches(const manifest::ProvisionedApk& apk, const protocol::AppSummary& installed);

}  // namespace korvo::runner
