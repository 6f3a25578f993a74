#pragma once

#include <string>
#include <vector>

#include "command.hpp"
#include "korvo/support/error.hpp"

namespace korvo::cli {

// The command-line client: parses the arguments, finds the runtime directory, reaches the
// daemon and runs the command. The error's text is what the entry prints after "korvo: ".
Status execute_command(std::vector<std::string> args);

// One parsed command against the daemon whose admin socket discovery returned.
Status run_daemon_command(const CliCommand& command, const std::string& admin_socket);

}  // namespace korvo::cli
