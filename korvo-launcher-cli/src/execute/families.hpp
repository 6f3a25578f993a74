#pragma once

// The command families whose handlers live in files of their own beyond the ones the frame
// includes directly: the sub-executors that take the whole command and the extension handlers.
// The app flows, which run without the daemon's endpoint, are in app_launch/app_commands.hpp.

#include "command.hpp"
#include "execute/answer.hpp"

namespace korvo::cli {

Status execute_controls_command(const CliCommand& command, const DaemonEndpoint& daemon);
Status execute_synthetic_gamepads_command(const CliCommand& command, const DaemonEndpoint& daemon);
Status execute_graphics_command(const CliCommand& command, const DaemonEndpoint& daemon);
Status execute_performance_command(const PerformanceCommand& command, const DaemonEndpoint& daemon);

Status run_command(const command::ExtensionsList& command, const DaemonEndpoint& daemon);
Status run_command(const command::ExtensionsInstall& command, const DaemonEndpoint& daemon);
Status run_command(const command::ExtensionsSetLive& command, const DaemonEndpoint& daemon);
Status run_command(const command::ExtensionsUninstall& command, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
