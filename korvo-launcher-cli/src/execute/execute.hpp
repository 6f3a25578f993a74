#pragma once

// The body of korvo under its own name: parse, resolve the runtime directory, reach the daemon
// and hand the command to its family.

#include <string>
#include <vector>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/support/error.hpp"
#include "korvo/transport/runtime_dir.hpp"

namespace korvo::cli {

// The arguments after the program name.
Status execute_command(std::vector<std::string> args);

// The launcher paths of a daemon command: KORVO_LAUNCHER_RUNTIME_DIR (any value, even empty)
// or else the ordinary choice, unless this program runs from a staged bundle that names a
// runtime directory. That one is not created, but it is checked as any other when it exists.
Result<transport::LauncherPaths> command_launcher_paths();

// Hands a command that needs the daemon's endpoint to its family's handler.
Status dispatch_command(const CliCommand& command, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
