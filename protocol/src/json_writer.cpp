#include "korvo/protocol/json_writer.hpp"

#include <array>
#include <cstring>

#include "korvo/protocol/number_format.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol {
namespace {

// 0: copied as is; otherwise the letter of a short escape, or 'u' for \u00XX.
constexpr auto escape_table = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

}  // namespace

void JsonWriter::string(std::string_view text) {
  out_ += '"';
  const char* p = text.data();
  const char* end = p + text.size();
  const char* run = p;
  for (; p < end; ++p) {
    const char e = escape_table[static_cast<unsigned char>(*p)];
    if (e == 0) continue;
    out_.append(run, static_cast<std::size_t>(p - run));
    run = p + 1;
    if (e == 'u') {
      static constexpr char hex[] = "0123456789abcdef";
      const auto b = static_cast<unsigned char>(*p);
      const char esc[6] = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 0x0F]};
      out_.append(esc, 6);
    } else {
      const char esc[2] = {'\\', e};
      out_.append(esc, 2);
    }
  }
  out_.append(run, static_cast<std::size_t>(end - run));
  out_ += '"';
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
  char buf[number_buffer_size];
  out_.append(buf, format_u64(value, buf));
}

void JsonWriter::signed_integer(std::int64_t value) {
  char buf[number_buffer_size];
  out_.append(buf, format_i64(value, buf));
}

void JsonWriter::float32(float value) {
  char buf[number_buffer_size];
  out_.append(buf, format_f32(value, buf));
}

void JsonWriter::float64(double value) {
  char buf[number_buffer_size];
  out_.append(buf, format_f64(value, buf));
}

void JsonWriter::uuid(const Uuid& value) {
  out_ += '"';
  value.append_to(out_);
  out_ += '"';
}

void JsonWriter::newline_indent() {
  out_ += '\n';
  out_.append(2 * static_cast<std::size_t>(depth_), ' ');
}

ObjectWriteState JsonWriter::begin_object(std::size_t member_count) {
  if (style_ == Style::Indented) {
    ++depth_;
    value_written_ = false;
  }
  out_ += '{';
  if (member_count == 0) {
    if (style_ == Style::Indented) --depth_;
    out_ += '}';
    return ObjectWriteState::Closed;
  }
  return ObjectWriteState::AwaitingFirst;
}

void JsonWriter::key(ObjectWriteState& state, std::string_view key) {
  if (style_ == Style::Compact) {
    if (state == ObjectWriteState::AfterFirst) out_ += ',';
    state = ObjectWriteState::AfterFirst;
    string(key);
    out_ += ':';
    return;
  }
  if (state == ObjectWriteState::AfterFirst) out_ += ',';
  state = ObjectWriteState::AfterFirst;
  newline_indent();
  string(key);
  out_.append(": ");
}

void JsonWriter::plain_key(ObjectWriteState& state, std::string_view key) {
  const bool comma = state == ObjectWriteState::AfterFirst;
  state = ObjectWriteState::AfterFirst;
  if (style_ == Style::Indented) {
    if (comma) out_ += ',';
    newline_indent();
    out_ += '"';
    out_.append(key);
    out_.append("\": ");
    return;
  }
  const std::size_t at = out_.size();
  out_.resize(at + key.size() + 3 + (comma ? 1 : 0));
  char* p = out_.data() + at;
  if (comma) *p++ = ',';
  *p++ = '"';
  std::memcpy(p, key.data(), key.size());
  p += key.size();
  *p++ = '"';
  *p = ':';
}

void JsonWriter::end_object(ObjectWriteState state) {
  if (state == ObjectWriteState::Closed) return;
  if (style_ == Style::Indented) {
    --depth_;
    if (value_written_) newline_indent();
  }
  out_ += '}';
}

void JsonWriter::begin_array(bool empty) {
  out_ += '[';
  if (empty) {
    out_ += ']';
    return;
  }
  if (style_ == Style::Indented) {
    ++depth_;
    value_written_ = false;
  }
}

void JsonWriter::element(bool first) {
  if (!first) out_ += ',';
  if (style_ == Style::Indented) newline_indent();
}

void JsonWriter::end_array() {
  if (style_ == Style::Indented) {
    --depth_;
    newline_indent();
  }
  out_ += ']';
}

}  // namespace korvo::protocol
