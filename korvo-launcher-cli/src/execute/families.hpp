#pragma once

// The command families that take the whole command, beside the graphics one (graphics.hpp). The
// app flows, which run without the daemon's endpoint, are in app_launch/app_commands.hpp.

#include "command.hpp"
#include "execute/answer.hpp"

namespace korvo::cli {

Status execute_controls_command(const CliCommand& command, const DaemonEndpoint& daemon);
Status execute_synthetic_gamepads_command(const CliCommand& command, const DaemonEndpoint& daemon);
Status execute_performance_command(const PerformanceCommand& command, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
