// Any bytes render as one line of valid UTF-8 without control characters, from which the bytes
// can be read back exactly: the escapes lose nothing and are never ambiguous.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "korvo/protocol/text_form.hpp"
#include "korvo/support/utf8.hpp"

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case is never written
}

// The bytes a quoted text form stands for, or false when it is not one.
bool unquote(std::string_view form, std::string& out) {
  if (form.size() < 2 || form.front() != '"' || form.back() != '"') return false;
  form = form.substr(1, form.size() - 2);
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '"') return false;
    if (form[i] != '\\') {
      out += form[i];
      continue;
    }
    if (++i == form.size()) return false;
    const char e = form[i];
    if (e == '0' || e == 't' || e == 'r' || e == 'n' || e == '"' || e == '\\') {
      out += e == '0' ? '\0' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'n' ? '\n' : e;
      continue;
    }
    if ((e != 'u' && e != 'x') || ++i == form.size() || form[i] != '{') return false;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (++i; i < form.size() && form[i] != '}'; ++i, ++digits) {
      const int d = hex_digit(form[i]);
      if (d < 0 || digits == 6) return false;
      value = value * 16 + static_cast<std::uint32_t>(d);
    }
    if (i == form.size() || digits == 0 || (digits > 1 && form[i - digits] == '0')) return false;
    if (e == 'x') {
      if (digits != 2 || value < 0x80) return false;
      out += static_cast<char>(value);
    } else {
      korvo::utf8_append(out, static_cast<char32_t>(value));
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string form = korvo::protocol::to_text_form(text);
  if (!korvo::utf8_valid(form)) __builtin_trap();
  for (unsigned char c : form)
    if (c < 0x20 || c == 0x7F) __builtin_trap();
  std::string back;
  if (!unquote(form, back) || back != text) __builtin_trap();
  return 0;
}
