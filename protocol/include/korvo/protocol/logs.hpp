#pragma once

// Lines of the Android log as the daemon relays them, and the crashes it recorded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

struct LogRecord {
  std::uint64_t timestamp_ms = 0;  // since the Unix epoch, UTC
  std::string source;
  LogLevel level = LogLevel::Info;
  std::string message;
  std::uint32_t pid = 0;
  std::uint32_t tid = 0;
  std::string tag;  // empty when the line has none
  friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

struct CrashRecord {
  std::uint64_t timestamp_ms = 0;
  std::string process_name;
  std::optional<std::int32_t> exit_code;
  std::vector<std::string> last_lines;
  friend bool operator==(const CrashRecord&, const CrashRecord&) = default;
};

// The UTC time of day of a timestamp, "hh:mm:ss.mmm", appended to `out`.
void log_record_format_time_of_day(std::uint64_t timestamp_ms, std::string& out);
// "hh:mm:ss.mmm  pid   tid L tag: message", appended to `out` without a line feed: the time of
// day in UTC, pid and tid right-aligned in five columns (wider numbers are never cut) and the
// tag, or the source when the record has none.
void log_record_format_line(const LogRecord& record, std::string& out);

// The line `logcat` prints for a record, without a line feed, appended to `out`:
// "MM-DD hh:mm:ss.mmm  pid   tid L tag: message" in UTC, the tag falling back to the source.
void log_record_format_logcat_line(const LogRecord& record, std::string& out);
std::string log_record_logcat_line(const LogRecord& record);

template <>
struct Describe<LogRecord> {
  using T = LogRecord;
  static constexpr std::string_view name = "LogRecord";
  static constexpr auto members = std::tuple{
      required("timestamp_ms", &T::timestamp_ms), required("source", &T::source), required("level", &T::level),
      required("message", &T::message),           defaulted("pid", &T::pid),      defaulted("tid", &T::tid),
      defaulted("tag", &T::tag)};
};

template <>
struct Describe<CrashRecord> {
  using T = CrashRecord;
  static constexpr std::string_view name = "CrashRecord";
  static constexpr auto members =
      std::tuple{required("timestamp_ms", &T::timestamp_ms), required("process_name", &T::process_name),
                 optional("exit_code", &T::exit_code), required("last_lines", &T::last_lines)};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_logs.cpp compiles.
#define KORVO_PROTOCOL_LOGS_TYPES(X) \
  X(korvo::protocol::LogRecord)                \
  X(std::vector<korvo::protocol::LogRecord>)   \
  X(korvo::protocol::CrashRecord)              \
  X(std::vector<korvo::protocol::CrashRecord>)
KORVO_PROTOCOL_LOGS_TYPES(KORVO_JSON_EXTERN_TYPE)
