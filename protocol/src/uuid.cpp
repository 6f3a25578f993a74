#include "korvo/protocol/uuid.hpp"

#include <fmt/format.h>

#include "hex.hpp"

namespace korvo::protocol {
namespace {

JsonError uuid_error(std::string description) {
  return JsonError(fmt::format("UUID parsing failed: {}", description));
}

// The character at byte `index` of `text` (a whole UTF-8 sequence), for the message.
std::string_view char_at(std::string_view text, std::size_t index) {
  auto b = static_cast<unsigned char>(text[index]);
  std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  return text.substr(index, n);
}

}  // namespace

JsonResult<Uuid> Uuid::parse(std::string_view text) {
  std::string_view body = text;
  std::size_t offset = 0;  // where `body` starts in `text`, for character positions
  if (body.starts_with("urn:uuid:")) {
    body.remove_prefix(9);
    offset = 9;
  } else if (body.starts_with('{')) {
    if (!body.ends_with('}') || body.size() < 2) return json_fail(uuid_error("failed to parse a UUID"));
    body = body.substr(1, body.size() - 2);
    offset = 1;
  }
  bool hyphenated = body.find('-') != std::string_view::npos;
  if (!hyphenated && body.size() != 32) {
    return json_fail(uuid_error(fmt::format("invalid length: found {}", text.size())));
  }
  // Every character must be a digit or, in the hyphenated form, a hyphen.
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (hex_digit_value(c) >= 0 || (hyphenated && c == '-')) continue;
    return json_fail(uuid_error(
        fmt::format("invalid character: found `{}` at {}", char_at(text, offset + i), offset + i + 1)));
  }
  if (hyphenated) {
    constexpr std::size_t lengths[5] = {8, 4, 4, 4, 12};
    std::size_t groups = 1;
    for (char c : body) groups += c == '-' ? 1 : 0;
    if (groups != 5) return json_fail(uuid_error(fmt::format("invalid group count: expected 5, found {}", groups)));
    std::size_t start = 0;
    for (std::size_t g = 0; g < 5; ++g) {
      std::size_t end = g < 4 ? body.find('-', start) : body.size();
      if (end - start != lengths[g]) {
        return json_fail(uuid_error(fmt::format("invalid group length in group {}: expected {}, found {}", g,
                                                lengths[g], end - start)));
      }
      start = end + 1;
    }
  }
  Uuid out;
  std::size_t nibble = 0;
  for (char c : body) {
    if (c == '-') continue;
    auto v = static_cast<std::uint8_t>(hex_digit_value(c));
    out.bytes[nibble / 2] = static_cast<std::uint8_t>(nibble % 2 == 0 ? v << 4 : out.bytes[nibble / 2] | v);
    ++nibble;
  }
  return out;
}

void Uuid::write_to(char* out) const {
  static constexpr char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    *out++ = digits[bytes[i] >> 4];
    *out++ = digits[bytes[i] & 0x0F];
  }
}

void Uuid::append_to(std::string& out) const {
  char text[text_size];
  write_to(text);
  out.append(text, text_size);
}

std::string Uuid::to_string() const {
  std::string s;
  s.reserve(36);
  append_to(s);
  return s;
}

}  // namespace korvo::protocol
