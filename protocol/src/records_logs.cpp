// The readers and writers of the log and crash records, compiled once, and the logcat line.
#include <fmt/format.h>

#include <iterator>

#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/logs.hpp"

namespace korvo::protocol {
namespace {

struct MonthDay {
  unsigned month;
  unsigned day;
};

// The proleptic Gregorian month and day of a count of days since 1970-01-01, by era arithmetic
// (eras of 146097 days from 0000-03-01), so every 64-bit timestamp has one.
MonthDay month_day_from_days(std::uint64_t days) {
  const std::uint64_t z = days + 719468;
  const std::uint64_t doe = z % 146097;                                          // day of the era
  const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // year of the era
  const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);             // from 1 March
  const std::uint64_t mp = (5 * doy + 2) / 153;                                  // month from March
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {month, day};
}

char level_letter(LogLevel level) {
  switch (level) {
    case LogLevel::Verbose: return 'V';
    case LogLevel::Debug: return 'D';
    case LogLevel::Info: return 'I';
    case LogLevel::Warn: return 'W';
    case LogLevel::Error: return 'E';
    case LogLevel::Fatal: return 'F';
  }
  return '?';
}

}  // namespace

void log_record_format_time_of_day(std::uint64_t timestamp_ms, std::string& out) {
  const std::uint64_t second_of_day = (timestamp_ms / 1000) % 86'400;
  fmt::format_to(std::back_inserter(out), "{:02}:{:02}:{:02}.{:03}", second_of_day / 3600, second_of_day / 60 % 60,
                 second_of_day % 60, timestamp_ms % 1000);
}

void log_record_format_line(const LogRecord& record, std::string& out) {
  const std::string_view tag = record.tag.empty() ? std::string_view(record.source) : std::string_view(record.tag);
  log_record_format_time_of_day(record.timestamp_ms, out);
  fmt::format_to(std::back_inserter(out), " {:>5} {:>5} {} {}: {}", record.pid, record.tid, level_letter(record.level),
                 tag, record.message);
}

void log_record_format_logcat_line(const LogRecord& record, std::string& out) {
  constexpr std::uint64_t ms_per_day = 86'400'000;
  const MonthDay date = month_day_from_days(record.timestamp_ms / ms_per_day);
  fmt::format_to(std::back_inserter(out), "{:02}-{:02} ", date.month, date.day);
  log_record_format_line(record, out);
}

std::string log_record_logcat_line(const LogRecord& record) {
  std::string out;
  log_record_format_logcat_line(record, out);
  return out;
}

}  // namespace korvo::protocol

KORVO_PROTOCOL_LOGS_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
