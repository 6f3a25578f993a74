#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "korvo/manifest/toml.hpp"
#include "korvo/manifest/toml_error.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::manifest {
namespace {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    auto c = utf8_decode(text, pos);
    if (!c) {  // strings of a parsed document are always well-formed
      out += "\\u{fffd}";
      ++pos;
      continue;
    }
    switch (c->code_point) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (unicode_needs_escape(c->code_point)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c->code_point));
        } else {
          out.append(text.substr(pos, c->length));
        }
    }
    pos += c->length;
  }
  out.push_back('"');
  return out;
}

// The decimal form of a float, with ".0" when it has no point.
std::string float_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string out(buf, ec == std::errc() ? end : buf);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

std::size_t decimal_digits(std::size_t n) {
  std::size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += is_continuation(c) ? 0 : 1;
  return n;
}

// The byte offset of the character `index` (the size for one past the last).
std::size_t char_offset(std::string_view text, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(text[i])) continue;
    if (seen++ == index) return i;
  }
  return text.size();
}

constexpr std::size_t kShownAroundColumn = 100;
constexpr std::string_view kCutMark = "...";

}  // namespace

std::string toml_found_kind(const TomlValue& value) {
  switch (value.kind) {
    case TomlKind::String: return "string " + quoted(value.text);
    case TomlKind::Integer: return fmt::format("integer `{}`", value.integer);
    case TomlKind::Float: return fmt::format("floating point `{}`", float_text(value.floating));
    case TomlKind::Boolean: return fmt::format("boolean `{}`", value.boolean);
    case TomlKind::Datetime:
    case TomlKind::Table:
    case TomlKind::InlineTable: return "map";
    case TomlKind::Array:
    case TomlKind::ArrayOfTables: return "sequence";
  }
  return "map";
}

std::string toml_expected_names(std::span<const std::string_view> names) {
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

TomlReadError toml_error_invalid_type(std::string_view found, std::string_view expected) {
  return {fmt::format("invalid type: {}, expected {}", found, expected), {}, {}};
}
TomlReadError toml_error_invalid_value(std::string_view found, std::string_view expected) {
  return {fmt::format("invalid value: {}, expected {}", found, expected), {}, {}};
}
TomlReadError toml_error_invalid_length(std::size_t length, std::string_view expected) {
  return {fmt::format("invalid length {}, expected {}", length, expected), {}, {}};
}
TomlReadError toml_error_missing_field(std::string_view key) {
  return {fmt::format("missing field `{}`", key), {}, {}};
}
TomlReadError toml_error_unknown_field(std::string_view key, std::span<const std::string_view> fields) {
  return {fmt::format("unknown field `{}`, expected {}", key, toml_expected_names(fields)), {}, {}};
}
TomlReadError toml_error_duplicate_field(std::string_view key) {
  return {fmt::format("duplicate field `{}`", key), {}, {}};
}
TomlReadError toml_error_unknown_variant(std::string_view text,
                                         std::span<const std::string_view> variants) {
  return {fmt::format("unknown variant `{}`, expected {}", text, toml_expected_names(variants)), {}, {}};
}

std::string TomlReadError::report() const {
  if (!position || !source_text) return message + "\n";
  std::string_view text = *source_text;
  std::size_t at = std::min(position->begin, text.size());

  // A position at the very end stands one column after the text's last byte, on its line.
  bool at_end = at == text.size() && !text.empty();
  std::size_t anchor = at_end ? text.size() - 1 : at;
  std::size_t line_start = 0;
  if (anchor > 0) {
    std::size_t newline = text.rfind('\n', anchor - 1);
    if (newline != std::string_view::npos) line_start = newline + 1;
  }
  std::size_t line = 1;
  for (std::size_t i = 0; i < line_start; ++i) line += text[i] == '\n' ? 1 : 0;

  std::size_t column;
  if (at_end) {
    column = char_count(text.substr(line_start)) + 1;
  } else {
    auto c = utf8_decode(text, at);
    if (c && c->length > 1) {
      column = at - line_start + 1;
    } else {
      column = char_count(text.substr(line_start, at - line_start)) + 1;
    }
  }

  std::size_t line_end = text.find('\n', line_start);
  std::string_view shown = text.substr(line_start, line_end == std::string_view::npos
                                                       ? std::string_view::npos
                                                       : line_end - line_start);
  std::size_t length = position->end > position->begin ? position->end - position->begin : 0;
  std::size_t shown_chars = char_count(shown);
  // A line of a whole minified document would fill the terminal: only the characters around the
  // column are shown, the cut sides marked.
  std::string lead, trail;
  std::size_t caret_column = column;
  if (shown_chars > 2 * kShownAroundColumn + 1) {
    std::size_t first = std::min(column - 1, shown_chars) > kShownAroundColumn
                            ? std::min(column - 1, shown_chars) - kShownAroundColumn
                            : 0;
    first = std::min(first, shown_chars - (2 * kShownAroundColumn + 1));
    const std::size_t last = first + 2 * kShownAroundColumn + 1;
    if (first > 0) lead = kCutMark;
    if (last < shown_chars) trail = kCutMark;
    const std::size_t begin = char_offset(shown, first);
    shown = shown.substr(begin, char_offset(shown, last) - begin);
    caret_column = column - first + lead.size();
    shown_chars = last - first + lead.size();
  }
  std::size_t room = shown_chars + 1 > caret_column ? shown_chars + 1 - caret_column : 0;
  std::size_t carets = std::max<std::size_t>(1, std::min(length, room));

  std::string gutter(decimal_digits(line) + 1, ' ');
  return fmt::format("TOML parse error at line {}, column {}\n{}|\n{} | {}{}{}\n{}|{}{}\n{}\n", line,
                     column, gutter, line, lead, shown, trail, gutter, std::string(caret_column, ' '),
                     std::string(carets, '^'), message);
}

}  // namespace korvo::manifest
