#pragma once

// `korvo synthetic-gamepads`: virtual controllers of the daemon, described and driven from small
// JSON files. Each subcommand makes one round trip and prints the daemon's state whenever it
// answers with it; an Ack prints nothing.

#include "command.hpp"
#include "execute/answer.hpp"

namespace korvo::cli {

Status run_command(const command::SyntheticGamepadsSet& c, const DaemonEndpoint& daemon);
Status run_command(const command::SyntheticGamepadsButton& c, const DaemonEndpoint& daemon);
Status run_command(const command::SyntheticGamepadsAxes& c, const DaemonEndpoint& daemon);
Status run_command(const command::SyntheticGamepadsState&, const DaemonEndpoint& daemon);
Status run_command(const command::SyntheticGamepadsClearRumble&, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
