#include "execute/logs.hpp"

#include <fmt/format.h>

#include <iterator>

#include "stdout_writer.hpp"

namespace korvo::cli {

namespace request = protocol::request;
namespace response = protocol::response;

std::string log_line(const protocol::LogRecord& record) {
  std::string line = shown(protocol::log_record_logcat_line(record));
  line += '\n';
  return line;
}

std::string crash_block(const protocol::CrashRecord& record) {
  std::string out =
      fmt::format("{} {} exit={}\n", record.timestamp_ms, shown(record.process_name), crash_exit_code_text(record.exit_code));
  for (const auto& line : record.last_lines) fmt::format_to(std::back_inserter(out), "  {}\n", shown(line));
  return out;
}

Status run_command(const command::Logs& command, const DaemonEndpoint& daemon) {
  return print_each<response::Logs>(daemon, request::GetLogs{command.source_filter, std::nullopt}, log_line);
}

Status run_command(const command::Crashes&, const DaemonEndpoint& daemon) {
  return print_each<response::CrashRecords>(daemon, request::GetCrashRecords{std::nullopt}, crash_block);
}

}  // namespace korvo::cli
