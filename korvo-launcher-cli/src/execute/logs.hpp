#pragma once

// The daemon's log lines and crash records, one batch each. A log line is the logcat
// personality's (logcat_output_line).

#include <string>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/logs.hpp"

namespace korvo::cli {

// "{timestamp_ms} {process} exit={code|signal}\n", then "  {line}\n" per last line.
std::string crash_block(const protocol::CrashRecord& record);

Status run_command(const command::Logs& command, const DaemonEndpoint& daemon);
Status run_command(const command::Crashes&, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
