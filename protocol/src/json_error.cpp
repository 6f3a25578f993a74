#include "korvo/protocol/json_error.hpp"

#include <fmt/format.h>

#include "korvo/protocol/number_format.hpp"

namespace korvo::protocol {

std::string JsonError::text() const {
  if (!has_position()) return message;
  return fmt::format("{} at line {} column {}", message, line, column);
}

korvo::Error JsonError::to_error() const { return korvo::Error(ErrorKind::InvalidData, text()); }

JsonError json_error_custom(std::string message) { return JsonError(std::move(message)); }

JsonError json_error_invalid_type(std::string_view unexpected, std::string_view expected) {
  return JsonError(fmt::format("invalid type: {}, expected {}", unexpected, expected));
}

JsonError json_error_invalid_value(std::string_view unexpected, std::string_view expected) {
  return JsonError(fmt::format("invalid value: {}, expected {}", unexpected, expected));
}

JsonError json_error_invalid_length(std::size_t count, std::string_view expected) {
  return JsonError(fmt::format("invalid length {}, expected {}", count, expected));
}

JsonError json_error_missing_field(std::string_view key) {
  return JsonError(fmt::format("missing field `{}`", key));
}

JsonError json_error_duplicate_field(std::string_view key) {
  return JsonError(fmt::format("duplicate field `{}`", key));
}

std::string json_one_of_list(std::span<const std::string_view> names) {
  std::string out;
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) out += ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

JsonError json_error_unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  if (names.empty()) return JsonError(fmt::format("unknown variant `{}`, there are no variants", name));
  return JsonError(fmt::format("unknown variant `{}`, expected {}", name, json_one_of_list(names)));
}

JsonError json_error_unknown_field(std::string_view name, std::span<const std::string_view> names) {
  if (names.empty()) return JsonError(fmt::format("unknown field `{}`, there are no fields", name));
  return JsonError(fmt::format("unknown field `{}`, expected {}", name, json_one_of_list(names)));
}

std::string describe_integer(std::uint64_t value) { return fmt::format("integer `{}`", value); }
std::string describe_integer(std::int64_t value) { return fmt::format("integer `{}`", value); }

std::string describe_float(double value) {
  char buffer[number_buffer_size];
  std::size_t n = format_f64(value, buffer);
  return fmt::format("floating point `{}`", std::string_view(buffer, n));
}

std::string describe_string(std::string_view text) {
  std::string out = "string ";
  append_debug_quoted(out, text);
  return out;
}

}  // namespace korvo::protocol
