#pragma once

// Which files the launcher installs as Android packages, and the status texts around an install.

#include <filesystem>
#include <optional>
#include <string>

#include "korvo/protocol/responses.hpp"

namespace korvo::launcher {

enum class DropPackageKind { Apk, Xapk, Apkm, AppBundle, Esb };

// By the file name's extension alone (after its last dot; a name whose only dot leads has none),
// trimmed of white space and compared without regard to ASCII case.
std::optional<DropPackageKind> drop_package_kind(const std::filesystem::path& path);

// "Installing {name}…", the name being the trimmed file name, or "package" without a usable one.
std::string format_drop_install_progress(const std::filesystem::path& path);

// The status once the daemon answered InstallApp: "Installed {name}" with the ABI note, or the
// answer's text form when it is anything but InstalledApp.
std::string format_drop_install_result(protocol::AdminResponsePayload answer);

}  // namespace korvo::launcher
