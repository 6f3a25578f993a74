#include "korvo/protocol/json_error.hpp"

#include <algorithm>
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

namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

constexpr CodeRange unprintable[] = {
#include "unprintable_ranges.inc"
};

bool needs_unicode_escape(char32_t cp) {
  auto it = std::upper_bound(std::begin(unprintable), std::end(unprintable), cp,
                             [](char32_t c, const CodeRange& r) { return c < r.first; });
  if (it == std::begin(unprintable)) return false;
  --it;
  return cp <= it->last;
}

// Decodes one UTF-8 sequence at `s[i]`; the texts given here are valid UTF-8, and anything that
// is not is taken byte by byte.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra <= 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return b;
  }
  char32_t cp = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t cp = decode_utf8(text, i);
    switch (cp) {
      case U'\0': out += "\\0"; continue;
      case U'\t': out += "\\t"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\n': out += "\\n"; continue;
      case U'"': out += "\\\""; continue;
      case U'\\': out += "\\\\"; continue;
      default: break;
    }
    if (needs_unicode_escape(cp)) {
      out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  out += '"';
}

}  // namespace korvo::protocol
