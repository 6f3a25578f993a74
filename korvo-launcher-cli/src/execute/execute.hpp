#pragma once

// The body of korvo under its own name: parse, resolve the runtime directory, reach the daemon
// and hand the command to its family.

#include <string>
#include <vector>

#include "korvo/support/error.hpp"

namespace korvo::cli {

// The arguments after the program name.
Status execute_command(std::vector<std::string> args);

}  // namespace korvo::cli
