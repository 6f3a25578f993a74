#pragma once

// How an extension install is followed on the shell-event stream: the client that asked for it
// knows it by a label made from the bundle's path, and takes the ExtensionInstallProgress whose
// operation_id (or, without one, extension_id) is that label for its install's.

#include <string>
#include <string_view>

namespace korvo::protocol {

// The bundle file's name without its last extension (a name whose only dot opens it, ".ext",
// stays whole), untrimmed, or "extension" when there is no name, it is not UTF-8 or it is blank.
std::string extension_install_label(std::string_view bundle_path);

}  // namespace korvo::protocol
