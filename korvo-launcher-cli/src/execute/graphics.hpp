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

// Each sends its one request, then whichever of the two graphics reports the daemon answers with
// is printed; any other answer fails.
Status run_command(const command::GraphicsListProfiles&, const DaemonEndpoint& daemon);
Status run_command(const command::GraphicsShow&, const DaemonEndpoint& daemon);
Status run_command(const command::GraphicsSetApp& c, const DaemonEndpoint& daemon);
Status run_command(const command::GraphicsClearApp& c, const DaemonEndpoint& daemon);
Status run_command(const command::GraphicsSetGlobal& c, const DaemonEndpoint& daemon);
Status run_command(const command::GraphicsSetGlobalResolution& c, const DaemonEndpoint& daemon);
Status run_command(const command::GraphicsSetAppResolution& c, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
