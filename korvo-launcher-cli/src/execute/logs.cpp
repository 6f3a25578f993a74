#include "execute/logs.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include <iterator>

#include "logcat.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {

namespace request = protocol::request;
namespace response = protocol::response;

std::string crash_block(const protocol::CrashRecord& record) {
  std::string out =
      fmt::format("{} {} exit={}\n", record.timestamp_ms, shown(record.process_name), crash_exit_code_text(record.exit_code));
  for (const auto& line : record.last_lines) fmt::format_to(std::back_inserter(out), "  {}\n", shown(line));
  return out;
}

Status run_command(const command::Logs& command, const DaemonEndpoint& daemon) {
  // Written as the logcat personality writes them, so a log read through either is the same.
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return print_each<response::Logs>(daemon, request::GetLogs{command.source_filter, std::nullopt},
                                    [&](const protocol::LogRecord& record) { return logcat_output_line(record, terminal); });
}

Status run_command(const command::Crashes&, const DaemonEndpoint& daemon) {
  return print_each<response::CrashRecords>(daemon, request::GetCrashRecords{std::nullopt}, crash_block);
}

}  // namespace korvo::cli
