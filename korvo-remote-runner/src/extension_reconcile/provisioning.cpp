#include "extension_reconcile/provisioning.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "korvo/support/sha256.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo::runner {

Result<std::optional<RequiredExtension>> required_extension_check(const manifest::ExtensionInstall& extension) {
  const std::string& id = extension.id;
  if (!extension.sha256 && !extension.version) return std::optional<RequiredExtension>{};
  if (!extension.sha256 || !extension.version) {
    return fail(ErrorKind::InvalidInput, fmt::format("required extension {} needs both sha256 and version", id));
  }
  if (extension.clear_data) {
    return fail(ErrorKind::InvalidInput, fmt::format("required extension {} must not request clear_data", id));
  }
  const std::string& digest = *extension.sha256;
  bool lower_hex = digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
                     return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                   });
  if (!lower_hex) {
    return fail(ErrorKind::InvalidInput,
                fmt::format("required extension {} sha256 must be 64 lowercase hex characters", id));
  }
  return RequiredExtension{id, extension.bundle_path, digest, *extension.version, extension.live_enabled};
}

Result<std::string> file_sha256_hex(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(Error::from_errno(errno));
  Sha256 digest;
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    if (n == 0) break;
    digest.update(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  return Sha256::hex(digest.finish());
}

bool provisioned_apk_installed_is_newer(const std::vector<protocol::AppSummary>& installed,
                                        const manifest::ProvisionedApk& apk) {
  auto it = std::find_if(installed.begin(), installed.end(),
                         [&](const protocol::AppSummary& a) { return a.package_name == apk.package_name; });
  return it != installed.end() && it->version_code && *it->version_code > apk.version_code;
}

Status provisioned_apk_package_matches(const manifest::ProvisionedApk& apk, const protocol::AppSummary& installed) {
  if (installed.package_name == apk.package_name) return {};
  return fail(ErrorKind::InvalidData, fmt::format("provisioned APK expected package {}, installer returned {}",
                                                  apk.package_name, installed.package_name));
}

}  // namespace korvo::runner
