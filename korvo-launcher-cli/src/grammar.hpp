#pragma once

#include "args.hpp"
#include "command.hpp"

namespace korvo::cli {

// The whole command line after the program name; nothing at all is `status`. Touches nothing
// outside its arguments.
Parsed<CliCommand> parse_command_line(ArgCursor& args);

Parsed<CliCommand> parse_controls_args(ArgCursor& args);
Parsed<CliCommand> parse_synthetic_gamepads_args(ArgCursor& args);
Parsed<protocol::Uuid> parse_input_profile_id(std::string_view text);
// The words after `performance` (performance/args.cpp).
Parsed<PerformanceCommand> parse_performance_args(ArgCursor& args);

}  // namespace korvo::cli
