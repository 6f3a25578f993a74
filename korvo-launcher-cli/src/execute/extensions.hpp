#pragma once

// `korvo extensions`: list, install (and wait for the daemon's result), live mode, uninstall.

#include <string>
#include <string_view>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/responses.hpp"
#include "korvo/support/error.hpp"

namespace korvo::cli {

Status run_command(const command::ExtensionsList& command, const DaemonEndpoint& daemon);
Status run_command(const command::ExtensionsInstall& command, const DaemonEndpoint& daemon);
Status run_command(const command::ExtensionsSetLive& command, const DaemonEndpoint& daemon);
Status run_command(const command::ExtensionsUninstall& command, const DaemonEndpoint& daemon);

// "{id:<40} {installed|absent:<9} {running|stopped:<8} {live|offline:<8} {android|host:<7} {version}
// {display name}\n".
std::string extension_line(const protocol::ExtensionEntry& entry);

// Follows the shell events on the subscription until the install named `label` is done, failed
// or needs confirmation; other notifications are passed over. There is no time-out: the daemon
// ends the stream or the install ends.
Status wait_for_extension_install(int subscription, std::string_view label);

}  // namespace korvo::cli
