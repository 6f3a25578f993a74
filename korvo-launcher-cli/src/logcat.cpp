#include "logcat.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fmt/format.h>

#include "korvo/protocol/logs.hpp"
#include "korvo/support/bounds.hpp"
#include "korvo/support/utf8.hpp"
#include "korvo/transport/frame.hpp"
#include "korvo/transport/unix_socket.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

constexpr std::string_view socket_variable = "KORVO_LOG_SOCKET";

bool all_are(const std::vector<std::string>& args, std::string_view word) {
  return std::all_of(args.begin(), args.end(), [&](const std::string& a) { return a == word; });
}

std::optional<std::string_view> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !utf8_valid(value)) return std::nullopt;
  return std::string_view(value);
}

std::string not_in_time(std::string_view path, const LogcatOptions& options) {
  return fmt::format("the log service at {} sent no whole batch within {}", path, bound_text(options.receive_timeout));
}

// Waits, as long as the socket's receive time-out allows, until the service has sent something or
// hung up, and takes nothing from the stream.
Status first_byte_arrives(int fd) {
  char byte = 0;
  while (::recv(fd, &byte, 1, MSG_PEEK) < 0) {
    if (errno != EINTR) return std::unexpected(Error::from_errno(errno));
  }
  return {};
}

}  // namespace

Result<LogcatAction> logcat_action(const std::vector<std::string>& args) {
  if (all_are(args, "-d")) return LogcatAction::Dump;
  if (all_are(args, "-c")) return LogcatAction::Nothing;
  if (args.size() == 2 && ((args[0] == "-d" && args[1] == "-c") || (args[0] == "-c" && args[1] == "-d"))) {
    return LogcatAction::Dump;
  }
  std::string joined;
  for (const auto& arg : args) {
    if (!joined.empty()) joined += ' ';
    joined += arg;
  }
  return fail(fmt::format("unsupported logcat arguments: {}", joined));
}

Result<std::string> logcat_socket_path(std::optional<std::string_view> directory) {
  if (!directory) return fail(fmt::format("{} is not set for sandboxed logcat access", socket_variable));
  if (trim_unicode_whitespace(*directory).empty()) return fail(fmt::format("{} must not be empty", socket_variable));
  std::string path(*directory);
  if (!path.ends_with('/')) path += '/';
  return path + "logcat.sock";
}

std::string logcat_output_line(const protocol::LogRecord& record, bool terminal) {
  std::string line = protocol::log_record_logcat_line(record);
  if (terminal) line = escape_control_characters(line, LineBreaks::KeepTabs);
  line += '\n';
  return line;
}

Status run_logcat(const std::vector<std::string>& args, const LogcatOptions& options) {
  auto action = logcat_action(args);
  if (!action) return std::unexpected(std::move(action.error()));
  if (*action == LogcatAction::Nothing) return {};

  auto path = logcat_socket_path(env_text(socket_variable.data()));
  if (!path) return std::unexpected(std::move(path.error()));
  // The connect is bounded as the reads are: a service whose queue is full holds the dump no
  // longer than one that sends nothing.
  auto socket = transport::connect_unix_stream(*path, std::chrono::steady_clock::now() + options.receive_timeout);
  if (!socket) {
    if (socket.error().kind == ErrorKind::TimedOut) {
      return fail(ErrorKind::TimedOut, fmt::format("connect {}: the log service took no connection within {}", *path,
                                                   bound_text(options.receive_timeout)));
    }
    return std::unexpected(socket.error().with_context(fmt::format("connect {}", *path)));
  }
  if (auto set = transport::set_receive_timeout(socket->get(), options.receive_timeout); !set) return set;
  // A service that sends nothing fails with the receive time-out's own error. Once the batch has
  // begun, the whole of it shares one bound from the connection: a service that sends a byte now
  // and then keeps no read waiting long, but would keep the dump reading for ever.
  const auto deadline = std::chrono::steady_clock::now() + options.receive_timeout;
  if (auto first = first_byte_arrives(socket->get()); !first) {
    return std::unexpected(first.error().with_context("read logcat records"));
  }
  auto records = transport::read_log_record_frame(socket->get(), deadline);
  socket->reset();
  if (!records && records.error().kind == ErrorKind::TimedOut) {
    return fail(ErrorKind::TimedOut, "read logcat records: " + not_in_time(*path, options));
  }
  if (!records) return std::unexpected(records.error().with_context("read logcat records"));

  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  for (const auto& record : *records) write_stdout_lines(logcat_output_line(record, terminal));
  return {};
}

}  // namespace korvo::cli
