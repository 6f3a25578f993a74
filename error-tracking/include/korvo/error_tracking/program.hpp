#pragma once

// The start and end that every program's main shares, so each main is its own body alone.

#include <functional>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo {

struct ProgramIdentity {
  std::string_view name;       // the prefix of the program's lines on standard error
  std::string_view component;  // the component its crash reports carry
};

// Names the program's lines, starts crash reporting, and ignores SIGPIPE (a peer that goes away
// shows as an error of the write, not as the end of the process); then runs `body`. An error is
// reported, written as the program's one error line (log::error) and ends the process with
// status 1; success ends it with 0 once crash reporting has sent what it holds. Either way the
// process ends at once (end_process_now): detached workers cannot race static destructors.
[[noreturn]] void run_program(const ProgramIdentity& identity, const std::function<Status()>& body);

}  // namespace korvo
