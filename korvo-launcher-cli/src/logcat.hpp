#pragma once

// The logcat personality: one batch of log records from the log service's socket, printed as
// Android's logcat prints them. It never writes to the service and never clears anything.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/logs.hpp"
#include "korvo/support/error.hpp"

namespace korvo::cli {

enum class LogcatAction { Dump, Nothing };

// No arguments or only "-d": dump; only "-c": nothing; "-d" with "-c": dump; anything else
// "unsupported logcat arguments: {}".
Result<LogcatAction> logcat_action(const std::vector<std::string>& args);

// The socket in the directory KORVO_LOG_SOCKET names (its value as read, absent when unset or not
// UTF-8): the value joined with "logcat.sock".
Result<std::string> logcat_socket_path(std::optional<std::string_view> directory);

struct LogcatOptions {
  // How long the connect may take, how long the service may stay silent once connected (the
  // socket's receive time-out), and how long from the connection the whole batch may take.
  std::chrono::milliseconds receive_timeout{5000};
};

// The record's line, with its line feed, as logcat writes it: the app's bytes as logged into a
// pipe or a file; for a terminal with their control characters escaped but tabs, so an app's
// log cannot drive it. `korvo logs` writes the same lines.
std::string logcat_output_line(const protocol::LogRecord& record, bool terminal);

Status run_logcat(const std::vector<std::string>& args, const LogcatOptions& options = {});

}  // namespace korvo::cli
