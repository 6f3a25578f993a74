#pragma once

// `korvo extensions`: list, install (and wait for the daemon's result), live mode, uninstall.

#include <chrono>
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
// or needs confirmation; other notifications are passed over. Bounded by progress, not by the
// install's length: when `quiet_limit` passes without a notification of this install (from the
// acknowledgement, then from each step reported) the wait fails naming the step it was left in.
Status wait_for_extension_install(int subscription, std::string_view label,
                                  std::chrono::milliseconds quiet_limit);

}  // namespace korvo::cli
