#include <cstdlib>

#include "internal.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::error_tracking::detail {

std::optional<std::string_view> environment_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::string_view text(value);
  if (!utf8_valid(text)) return std::nullopt;
  return text;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  while (!text.empty()) {
    const auto decoded = utf8_decode(text, 0);
    if (!decoded) {
      out += "\xEF\xBF\xBD";
      text.remove_prefix(1);
      continue;
    }
    const std::size_t n = decoded->length;
    if (n > 1) {
      out.append(text.substr(0, n));
    } else {
      char c = text[0];
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
          } else {
            out += c;
          }
      }
    }
    text.remove_prefix(n);
  }
  out += '"';
}

std::string replace_all(std::string_view text, std::string_view needle, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, from)) {
    out.append(text.substr(from, at - from));
    out.append(with);
    from = at + needle.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace korvo::error_tracking::detail
