#include "korvo/protocol/json_writer.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "korvo/protocol/json_reader.hpp"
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

// One high bit per byte of `x` that needs escaping: a control byte, a quote or a backslash.
// Borrows can mark bytes above a marked one, never below, so the lowest mark is exact.
inline std::uint64_t word_stops(std::uint64_t x) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  auto zero_bytes = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
  return ((x - 0x20 * ones) & ~x & highs) | zero_bytes(x ^ ('"' * ones)) | zero_bytes(x ^ ('\\' * ones));
}

template <class W>
inline W load(const char* p) {
  W w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

template <class W>
inline void store(char* p, W w) {
  std::memcpy(p, &w, sizeof w);
}

// Writes the escape of `c` at `out` and returns where it ends (at most six bytes).
inline char* put_escape(char* out, unsigned char c) {
  const char e = escape_table[c];
  out[0] = '\\';
  if (e != 'u') {
    out[1] = e;
    return out + 2;
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::memcpy(out + 1, "u00", 3);
  out[4] = hex[c >> 4];
  out[5] = hex[c & 0x0F];
  return out + 6;
}

}  // namespace

void JsonWriter::grow(std::size_t n) {
  const std::size_t size = std::max(out_.size() * 2, len_ + n);
  out_.resize_and_overwrite(size, [](char*, std::size_t k) { return k; });
}

// Plain bytes are copied sixteen at a time, a block whose escapes are found at once; a shorter
// rest is two overlapping words, checked and stored together.
void JsonWriter::string(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  char* o = room(text.size() + 2);
  *o++ = '"';
  // Where a byte needing an escape is met: the room is made again for the escape and the rest.
  auto escape = [&] {
    len_ = static_cast<std::size_t>(o - out_.data());
    o = room(6 + static_cast<std::size_t>(end - p - 1) + 1);
    o = put_escape(o, static_cast<unsigned char>(*p++));
  };
  for (;;) {
    const auto left = static_cast<std::size_t>(end - p);
    if (left >= 16) {
#if defined(__SSE2__)
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);  // the room holds all of the rest
      const unsigned mask = json_string_stops(v);
      if (mask == 0) {
        p += 16;
        o += 16;
        continue;
      }
      const auto plain = static_cast<std::size_t>(__builtin_ctz(mask));
#else
      const auto a = load<std::uint64_t>(p), b = load<std::uint64_t>(p + 8);
      store(o, a);
      store(o + 8, b);
      const std::uint64_t sa = word_stops(a), sb = word_stops(b);
      if ((sa | sb) == 0) {
        p += 16;
        o += 16;
        continue;
      }
      const auto plain = static_cast<std::size_t>(sa != 0 ? __builtin_ctzll(sa) / 8 : 8 + __builtin_ctzll(sb) / 8);
#endif
      p += plain;
      o += plain;
      escape();
      continue;
    }
    if (left >= 8) {
      const auto a = load<std::uint64_t>(p), b = load<std::uint64_t>(end - 8);
      if ((word_stops(a) | word_stops(b)) == 0) {
        store(o, a);
        store(o + left - 8, b);
        o += left;
        break;
      }
    } else if (left >= 4) {
      const auto a = load<std::uint32_t>(p), b = load<std::uint32_t>(end - 4);
      if (word_stops(a | std::uint64_t{b} << 32) == 0) {
        store(o, a);
        store(o + left - 4, b);
        o += left;
        break;
      }
    }
    // Up to three bytes, or a short rest that needs an escape.
    while (p < end) {
      if (escape_table[static_cast<unsigned char>(*p)] == 0)
        *o++ = *p++;
      else
        escape();
    }
    break;
  }
  *o++ = '"';
  len_ = static_cast<std::size_t>(o - out_.data());
}

void JsonWriter::float32(float value) {
  char* p = room(number_buffer_size);
  len_ += format_f32(value, p);
}

void JsonWriter::float64(double value) {
  char* p = room(number_buffer_size);
  len_ += format_f64(value, p);
}

void JsonWriter::uuid(const Uuid& value) {
  char* p = room(Uuid::text_size + 2);
  p[0] = '"';
  value.write_to(p + 1);
  p[Uuid::text_size + 1] = '"';
  len_ += Uuid::text_size + 2;
}

void JsonWriter::newline_indent() {
  const std::size_t n = 2 * static_cast<std::size_t>(depth_);
  char* p = room(n + 1);
  *p = '\n';
  std::memset(p + 1, ' ', n);
  len_ += n + 1;
}

ObjectWriteState JsonWriter::begin_indented_object(std::size_t member_count) {
  if (member_count == 0) {
    put("{}", 2);
    value_written_ = false;
    return ObjectWriteState::Closed;
  }
  ++depth_;
  value_written_ = false;
  raw('{');
  return ObjectWriteState::AwaitingFirst;
}

void JsonWriter::key(ObjectWriteState& state, std::string_view key) {
  if (state == ObjectWriteState::AfterFirst) raw(',');
  state = ObjectWriteState::AfterFirst;
  if (style_ == Style::Compact) {
    string(key);
    raw(':');
    return;
  }
  newline_indent();
  string(key);
  put(": ", 2);
}

void JsonWriter::indented_plain_key(bool comma, std::string_view key) {
  if (comma) raw(',');
  newline_indent();
  raw('"');
  put(key.data(), key.size());
  put("\": ", 3);
}

void JsonWriter::close_indented() {
  --depth_;
  if (value_written_) newline_indent();
}

}  // namespace korvo::protocol
