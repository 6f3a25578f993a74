#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo::protocol {

// A read error: a message and, once a reader has placed it, a line (from 1) and a byte column.
// Line 0 means "not placed yet"; the first reader that sees the error unplaced gives it its
// current position, every other reader passes it on untouched.
struct JsonError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  JsonError() = default;
  explicit JsonError(std::string text) : message(std::move(text)) {}

  bool has_position() const { return line != 0; }
  // The message, followed by " at line {} column {}" when placed.
  std::string text() const;
  korvo::Error to_error() const;
};

template <class T>
using JsonResult = std::expected<T, JsonError>;
using JsonStatus = std::expected<void, JsonError>;

inline std::unexpected<JsonError> json_fail(JsonError error) { return std::unexpected(std::move(error)); }

// Builders of the unplaced errors of the value and record readers.
JsonError json_error_custom(std::string message);
JsonError json_error_invalid_type(std::string_view unexpected, std::string_view expected);
JsonError json_error_invalid_value(std::string_view unexpected, std::string_view expected);
JsonError json_error_invalid_length(std::size_t count, std::string_view expected);
JsonError json_error_missing_field(std::string_view key);
JsonError json_error_duplicate_field(std::string_view key);
JsonError json_error_unknown_variant(std::string_view name, std::span<const std::string_view> names);
JsonError json_error_unknown_field(std::string_view name, std::span<const std::string_view> names);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string json_one_of_list(std::span<const std::string_view> names);

// Descriptions of an unexpected value, as the invalid-type and invalid-value errors name it.
std::string describe_integer(std::uint64_t value);
std::string describe_integer(std::int64_t value);
std::string describe_float(double value);
std::string describe_string(std::string_view text);
inline constexpr std::string_view describe_null = "null";
inline constexpr std::string_view describe_sequence = "sequence";
inline constexpr std::string_view describe_map = "map";
inline constexpr std::string_view describe_unit_variant = "unit variant";
inline std::string_view describe_boolean(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

// A text as the one-line renderings show it: between double quotes, with NUL, tab, CR, LF, double
// quote and backslash as backslash escapes and every other unprintable or combining character as
// \u{hex}. Appends to `out`.
void append_debug_quoted(std::string& out, std::string_view text);
inline std::string debug_quoted(std::string_view text) {
  std::string out;
  append_debug_quoted(out, text);
  return out;
}

}  // namespace korvo::protocol
