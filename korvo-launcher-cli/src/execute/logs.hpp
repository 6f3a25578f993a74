#pragma once

// The daemon's log lines and crash records, one batch each.

#include <string>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/logs.hpp"

namespace korvo::cli {

// The logcat line of the record, with its line feed.
std::string log_line(const protocol::LogRecord& record);
// "{timestamp_ms} {process} exit={code|signal}\n", then "  {line}\n" per last line.
std::string crash_block(const protocol::CrashRecord& record);

Status run_command(const command::Logs& command, const DaemonEndpoint& daemon);
Status run_command(const command::Crashes&, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
