#pragma once

// The body of korvo under its own name: parse, resolve the runtime directory, reach the daemon
// and hand the command to its family.

#include <string>
#include <vector>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/support/error.hpp"

namespace korvo::cli {

// The arguments after the program name.
Status execute_command(std::vector<std::string> args);

// A command that needs the daemon, handed to its family's run_command overload. The app flows and
// `start` never come here: execute_command answers them before the daemon is reached.
Status run_daemon_command(const CliCommand& command, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
