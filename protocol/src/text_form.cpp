#include "korvo/protocol/text_form.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "korvo/protocol/json_error.hpp"
#include "korvo/protocol/number_format.hpp"
#include "korvo/protocol/text_form_codec.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::protocol {
namespace {

// The two-character escapes; 0 for a byte that has none.
constexpr char short_escape(unsigned char c) {
  switch (c) {
    case '\0': return '0';
    case '\t': return 't';
    case '\r': return 'r';
    case '\n': return 'n';
    case '"': return '"';
    case '\\': return '\\';
    default: return 0;
  }
}

// Printable ASCII that is copied as it is.
constexpr bool plain_ascii(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

std::size_t format_u128(UInt128 value, char* out) {
  char reversed[40];
  std::size_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  std::reverse_copy(reversed, reversed + n, out);
  return n;
}

}  // namespace

namespace detail {

bool TextOut::flush() {
  if (used_ == 0) return true;
  status_ = sink_.write(std::string_view(buffer_, used_));
  used_ = 0;
  return status_.has_value();
}

bool TextOut::put_large(std::string_view text) {
  if (!status_ || !flush()) return false;
  if (text.size() <= sizeof buffer_) return put(text);
  status_ = sink_.write(text);
  return status_.has_value();
}

korvo::Status TextOut::finish() {
  if (status_) flush();
  return status_;
}

bool TextOut::put_integer(UInt128 value) {
  char buf[48];
  return put(std::string_view(buf, format_u128(value, buf)));
}

bool TextOut::put_integer(Int128 value) {
  char buf[48];
  if (value >= 0) return put(std::string_view(buf, format_u128(static_cast<UInt128>(value), buf)));
  buf[0] = '-';
  // The magnitude of the smallest value does not fit the signed type; it does the unsigned one.
  const UInt128 magnitude = UInt128{0} - static_cast<UInt128>(value);
  return put(std::string_view(buf, 1 + format_u128(magnitude, buf + 1)));
}

bool TextOut::put_float(float value) {
  char buf[number_buffer_size];
  return put(std::string_view(buf, format_f32_text_form(value, buf)));
}

bool TextOut::put_float(double value) {
  char buf[number_buffer_size];
  return put(std::string_view(buf, format_f64_text_form(value, buf)));
}

bool TextOut::put_uuid(const Uuid& value) {
  std::string text;
  value.append_to(text);
  return put(text);
}

bool TextOut::put_quoted(std::string_view text) {
  if (!put("\"")) return false;
  std::size_t run = 0;  // start of the bytes not yet written
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (plain_ascii(b)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    // Texts read from the wire are valid UTF-8; one built in code may not be.
    const auto ch = korvo::utf8_decode(text, i);
    i += ch ? ch->length : 1;
    char escape[16];
    std::size_t len = 0;
    if (const char e = b < 0x80 ? short_escape(b) : 0; e != 0) {
      escape[0] = '\\';
      escape[1] = e;
      len = 2;
    } else if (!ch) {
      // Not a character at all: the byte, so that the text stays one line of valid UTF-8.
      len = static_cast<std::size_t>(fmt::format_to(escape, "\\x{{{:02x}}}", b) - escape);
    } else if (korvo::unicode_needs_escape(ch->code_point)) {
      len = static_cast<std::size_t>(
          fmt::format_to(escape, "\\u{{{:x}}}", static_cast<std::uint32_t>(ch->code_point)) - escape);
    } else {
      continue;  // printable: part of the run
    }
    if (!put(text.substr(run, start - run)) || !put(std::string_view(escape, len))) return false;
    run = i;
  }
  return put(text.substr(run)) && put("\"");
}

}  // namespace detail

korvo::Status write_quoted_text(TextSink& sink, std::string_view text) {
  detail::TextOut out(sink);
  out.put_quoted(text);
  return out.finish();
}

void append_debug_quoted(std::string& out, std::string_view text) {
  StringSink sink(out);
  (void)write_quoted_text(sink, text);
}

}  // namespace korvo::protocol

// The text forms of plain values that callers render on their own (report lines, the package
// graph message); the protocol's records and enums are compiled with their groups.
KORVO_TEXT_FORM_INSTANTIATE(bool);
KORVO_TEXT_FORM_INSTANTIATE(std::uint8_t);
KORVO_TEXT_FORM_INSTANTIATE(std::uint16_t);
KORVO_TEXT_FORM_INSTANTIATE(std::uint32_t);
KORVO_TEXT_FORM_INSTANTIATE(std::uint64_t);
KORVO_TEXT_FORM_INSTANTIATE(std::int32_t);
KORVO_TEXT_FORM_INSTANTIATE(std::int64_t);
KORVO_TEXT_FORM_INSTANTIATE(korvo::protocol::Int128);
KORVO_TEXT_FORM_INSTANTIATE(korvo::protocol::UInt128);
KORVO_TEXT_FORM_INSTANTIATE(float);
KORVO_TEXT_FORM_INSTANTIATE(double);
KORVO_TEXT_FORM_INSTANTIATE(std::string);
KORVO_TEXT_FORM_INSTANTIATE(korvo::protocol::Uuid);
KORVO_TEXT_FORM_INSTANTIATE(std::optional<std::uint32_t>);
KORVO_TEXT_FORM_INSTANTIATE(std::optional<std::uint64_t>);
KORVO_TEXT_FORM_INSTANTIATE(std::optional<std::int64_t>);
KORVO_TEXT_FORM_INSTANTIATE(std::optional<korvo::protocol::Int128>);
KORVO_TEXT_FORM_INSTANTIATE(std::optional<std::string>);
KORVO_TEXT_FORM_INSTANTIATE(std::vector<std::string>);
KORVO_TEXT_FORM_INSTANTIATE(std::vector<std::uint8_t>);
KORVO_TEXT_FORM_INSTANTIATE(std::set<std::string>);
