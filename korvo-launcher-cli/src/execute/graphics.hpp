#pragma once

// The `graphics` subcommands: the daemon's graphics policy and its compatibility profiles.

#include <string>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/settings.hpp"

namespace korvo::cli {

// "global: {preference} profile={profile} resolution={policy}", then "app {package}: {preference}
// profile={profile}" per policy override and "resolution {package}: {policy}" per resolution
// override, in the words the arguments take; no final line feed.
std::string graphics_policy_settings_format_cli(const protocol::LauncherGraphicsPolicySettings& settings);

// One request for the graphics command, then whichever of the two graphics reports the daemon
// answers with is printed; any other answer fails. Only graphics commands may be passed.
Status execute_graphics_command(const CliCommand& command, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
