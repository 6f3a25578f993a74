#pragma once

// The start and end that every program's main shares, so each main is its own body alone.

#include <functional>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo {

// Which ends close crash reporting, waiting at most 2 seconds for what it still holds. An end
// that does not close it loses what is still queued; the error's own report is always sent first.
struct ReportingClose {
  bool on_success = false;
  bool on_error = false;
};

struct ProgramIdentity {
  std::string_view name;       // the prefix of the program's lines on standard error
  std::string_view component;  // the component its crash reports carry
  ReportingClose close;
};

// Names the program's lines, starts crash reporting, and ignores SIGPIPE (a peer that goes away
// shows as an error of the write, not as the end of the process); then runs `body`. An error is
// reported, written as the program's one error line (log::error) and ends the process with
// status 1; success ends it with 0. Before either, crash reporting is closed when the identity
// says so for that end. Either way the process ends at once (end_process_now): detached
// workers cannot race static destructors.
[[noreturn]] void run_program(const ProgramIdentity& identity, const std::function<Status()>& body);

}  // namespace korvo
