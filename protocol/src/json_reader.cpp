#include "korvo/protocol/json_reader.hpp"

#include "hex.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace korvo::protocol {
namespace {

constexpr std::string_view msg_eof_value = "EOF while parsing a value";
constexpr std::string_view msg_eof_list = "EOF while parsing a list";
constexpr std::string_view msg_eof_object = "EOF while parsing an object";
constexpr std::string_view msg_eof_string = "EOF while parsing a string";
constexpr std::string_view msg_control =
    "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view msg_invalid_number = "invalid number";
constexpr std::string_view msg_bad_code_point = "invalid unicode code point";

// Bytes that end a run of plain string content: the quote, the backslash, control characters.
constexpr auto string_stop = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Each byte's value as a hexadecimal digit, or 0x10000 (which no four digits reach) when it is none.
constexpr auto hex_value = [] {
  std::array<std::uint32_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const int v = hex_digit_value(static_cast<char>(c));
    t[static_cast<std::size_t>(c)] = v < 0 ? 0x10000u : static_cast<std::uint32_t>(v);
  }
  return t;
}();

}  // namespace

namespace {

// What the byte after a backslash makes of the escape: the byte a one-letter escape stands for,
// `escape_u` for the four hexadecimal digits of \u, 0 where the escape is none.
constexpr unsigned char escape_u = 0x80;
constexpr auto escape_byte = [] {
  std::array<unsigned char, 256> t{};
  t['u'] = escape_u;
  t['"'] = '"';
  t['\\'] = '\\';
  t['/'] = '/';
  t['b'] = '\b';
  t['f'] = '\f';
  t['n'] = '\n';
  t['r'] = '\r';
  t['t'] = '\t';
  return t;
}();

// Writes the UTF-8 form of `cp` at `w` (room for four bytes); answers its length.
std::size_t put_utf8(char* w, std::uint32_t cp) {
  if (cp < 0x80) {
    w[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    w[0] = static_cast<char>(0xC0 | (cp >> 6));
    w[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    w[0] = static_cast<char>(0xE0 | (cp >> 12));
    w[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    w[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  w[0] = static_cast<char>(0xF0 | (cp >> 18));
  w[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  w[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  w[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  char bytes[4];
  out.append(bytes, put_utf8(bytes, cp));
}

}  // namespace

std::string JsonNumber::describe() const {
  switch (kind) {
    case Kind::Unsigned: return describe_integer(u);
    case Kind::Negative: return describe_integer(i);
    case Kind::Float: break;
  }
  return describe_float(f);
}

JsonReader::Position JsonReader::position_of(std::size_t index) const {
  std::size_t line = 1;
  std::size_t line_start = 0;
  const char* base = doc_.data();
  const char* p = base;
  const char* end = base + index;
  while (p < end) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (nl == nullptr) break;
    p = static_cast<const char*>(nl) + 1;
    ++line;
    line_start = static_cast<std::size_t>(p - base);
  }
  return {line, index - line_start};
}

JsonError JsonReader::error_at_peek(std::string message) const {
  JsonError e(std::move(message));
  Position p = position_of(std::min(pos_ + 1, doc_.size()));
  e.line = p.line;
  e.column = p.column;
  return e;
}

JsonError JsonReader::error_here(std::string message) const {
  JsonError e(std::move(message));
  Position p = position_of(std::min(pos_, doc_.size()));
  e.line = p.line;
  e.column = p.column;
  return e;
}

JsonError JsonReader::fix_position(JsonError error) const {
  if (error.has_position()) return error;
  Position p = position_of(std::min(pos_, doc_.size()));
  error.line = p.line;
  error.column = p.column;
  return error;
}

JsonStatus JsonReader::enter() {
  if (--depth_ == 0) {
    ++depth_;
    return json_fail(error_at_peek("recursion limit exceeded"));
  }
  ++pos_;
  return {};
}

JsonResult<std::string_view> JsonReader::parse_string() {
  const std::size_t open = pos_;
  const std::size_t start = pos_ + 1;
  const std::size_t stop = checked_run(start);
  if (stop < doc_.size()) {
    if (doc_[stop] == '"') {
      pos_ = stop + 1;
      return std::string_view(doc_.data() + start, stop - start);
    }
    std::string_view text;
    if (doc_[stop] == '\\' && quick_escaped_rest(start, stop, text)) return text;
  }
  return parse_string_careful(open);
}

bool JsonReader::valid_block_outlined(const char* p, unsigned high, const char* end) {
  return valid_block(p, high, end);
}

bool JsonReader::quick_escaped_rest(std::size_t start, std::size_t backslash, std::string_view& out) {
  const char* d = doc_.data();
  const std::size_t size = doc_.size();
  // Written straight into the scratch buffer's room after what is kept there, which grows only
  // when a text outgrows it and is otherwise kept from text to text; its size is that room, not
  // the text's length.
  // The buffer's start, the writing place and the room's end are held here: every byte written
  // through a char pointer could be the string's own, so read through it they would be loaded
  // again after each write.
  char* buffer = scratch_.data();
  char* w = buffer + scratch_kept_;
  char* room_end = buffer + scratch_.size();
  auto room = [&](std::size_t k) {
    if (static_cast<std::size_t>(room_end - w) < k) [[unlikely]] {
      const auto used = static_cast<std::size_t>(w - buffer);
      scratch_.resize(std::max(2 * scratch_.size(), used + k + 64));
      buffer = scratch_.data();
      w = buffer + used;
      room_end = buffer + scratch_.size();
    }
  };
  room(backslash - start);
  std::memcpy(w, d + start, backslash - start);
  w += backslash - start;
  const std::size_t kept = scratch_kept_;
  // Four hexadecimal digits at `p`, or a value above 0xFFFF: the four look-ups do not wait on
  // each other.
  auto hex4 = [](const char* p) {
    auto digit = [p](int k) { return hex_value[static_cast<unsigned char>(p[k])]; };
    return digit(0) << 12 | digit(1) << 8 | digit(2) << 4 | digit(3);
  };
  std::size_t i = backslash;
  // The escape at i, written at w; false where the careful reader decides. Only `near_end` looks
  // for the document's end, which cannot be less than twelve bytes away otherwise.
  auto escape = [&](auto near_end) {
    if (near_end && size - i < 2) return false;
    const unsigned char resolved = escape_byte[static_cast<unsigned char>(d[i + 1])];
    if (resolved != escape_u) {
      *w++ = static_cast<char>(resolved);
      i += 2;
      return resolved != 0;
    }
    if (near_end && size - i < 6) return false;
    std::uint32_t cp = hex4(d + i + 2);
    i += 6;
    if (cp - 0xD800 >= 0x800 && cp <= 0xFFFF) [[likely]] {
      // One, two or three bytes, chosen by masks rather than branches: in a text that mixes
      // them, which one comes next is not for a branch to guess.
      auto all_if = [](bool b) { return 0u - static_cast<std::uint32_t>(b); };
      const bool two = cp >= 0x80, three = cp >= 0x800;
      std::uint32_t bytes = cp;
      bytes ^= ((0x80C0u | cp >> 6 | (cp & 0x3F) << 8) ^ bytes) & all_if(two);
      bytes ^= ((0x8080E0u | cp >> 12 | (cp >> 6 & 0x3F) << 8 | (cp & 0x3F) << 16) ^ bytes) & all_if(three);
      std::memcpy(w, &bytes, 4);
      w += 1 + static_cast<std::size_t>(two) + static_cast<std::size_t>(three);
    } else {
      // A leading surrogate and the trailing one's escape right after it, taken together; a
      // trailing one alone, a leading one alone or digits that are none are the careful
      // reader's to refuse.
      if (cp >= 0xDC00 || (near_end && size - i < 6) || d[i] != '\\' || d[i + 1] != 'u') return false;
      const std::uint32_t low = hex4(d + i + 2) - 0xDC00;
      if (low > 0x3FF) return false;
      i += 6;
      cp = 0x10000 + ((cp - 0xD800) << 10) + low;
      const std::uint32_t bytes =
          0x808080F0u | cp >> 18 | (cp >> 12 & 0x3F) << 8 | (cp >> 6 & 0x3F) << 16 | (cp & 0x3F) << 24;
      std::memcpy(w, &bytes, 4);
      w += 4;
    }
    return true;
  };
  // Whether a byte above ASCII was among those copied; only then is the text checked as UTF-8.
  // The check is made once, on the resolved text after the piece the first scan checked, rather
  // than on each raw run between escapes: an escape yields whole characters and never a
  // continuation byte, so the resolved text is well-formed exactly when every raw run is. The
  // pieces between escapes, a few bytes each, then leave no branch to guess whether one of them
  // holds a byte above ASCII, nor how many characters.
  bool wide = false;
  // Whether the resolved text [p, end), sixteen bytes past which may be read, is well-formed.
  // A long one is checked by blocks; a short one, as most labels are, at the places of its bytes
  // above ASCII, each sequence by its first byte's entry, without the call and the setting up.
  auto resolved_valid = [](const char* p, const char* end) {
#if defined(__SSE2__)
    if (end - p < 64) {
      const char* free = p;  // where the next sequence may begin: a sequence's bytes reach past a block's end
      for (const char* b = p; b < end; b += 16) {
        unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b))));
        if (end - b < 16) high &= (1u << (end - b)) - 1;
        high &= ~0u << (free - b > 0 ? free - b : 0);
        while (high != 0) {
          const auto k = static_cast<unsigned>(__builtin_ctz(high));
          const auto n = static_cast<unsigned>(utf8_sequence_at(b + k, end));
          if (n == 0) return false;
          high &= ~0u << (k + n);
          free = b + k + n;
        }
      }
      return true;
    }
#endif
    return utf8_valid(std::string_view(p, static_cast<std::size_t>(end - p)));
  };
#if defined(__SSE2__)
  // At a backslash: the escape, then, unless another one follows at once, the raw run after it up
  // to the next stop byte, copied as it is scanned sixteen bytes at a time.
  // Nothing writes more bytes than it reads, past the four of an escape's store and the sixteen
  // of a block's, so room made for a stretch of the document serves every escape from there up to
  // `fast_end`, each of which then asks only whether it stands before it. Before it, an escape's
  // bytes (twelve at most) and the block after it are in the document too.
  constexpr std::size_t stretch = 256, reach = 12 + 16;
  std::size_t fast_end = i;
  // The blocks copied, bytes past the run's end included: at worst a check the text did not need.
  __m128i seen = _mm_setzero_si128();
  for (;;) {
    if (i >= fast_end) [[unlikely]] {
      if (size - i < reach) break;
      fast_end = i + std::min(stretch, size - i - (reach - 1));
      room(stretch + reach);
    }
    if (!escape(std::false_type{})) return false;
    if (d[i] == '\\') continue;
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
    seen = _mm_or_si128(seen, v);
    unsigned stops = json_string_stops(v);
    if (stops == 0) [[unlikely]] {
      // A long raw run, taken on to its end with room made block by block; the stretch is then
      // made again.
      fast_end = i;
      do {
        i += 16;
        w += 16;
        if (size - i < 16) goto tail;
        room(16);
        v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
        seen = _mm_or_si128(seen, v);
        stops = json_string_stops(v);
      } while (stops == 0);
    }
    const auto k = static_cast<unsigned>(__builtin_ctz(stops));
    i += k;
    w += k;
    if (d[i] != '\\') goto end;
  }
#endif
  // Near the document's end each escape looks for it, and the run after it is taken byte by byte.
  for (;;) {
    room(4);
    if (!escape(std::true_type{})) return false;
#if defined(__SSE2__)
  tail:
#endif
    for (; i < size; ++i) {
      const auto c = static_cast<unsigned char>(d[i]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      wide |= c >= 0x80;
      room(1);
      *w++ = static_cast<char>(c);
    }
    if (i >= size) return false;
    if (d[i] != '\\') break;
  }
#if defined(__SSE2__)
end:
  wide |= _mm_movemask_epi8(seen) != 0;
#endif
  if (d[i] != '"') return false;
  if (wide) {
    room(16);
    if (!resolved_valid(buffer + kept + (backslash - start), w)) return false;
  }
  pos_ = i + 1;
  out = std::string_view(buffer + kept, static_cast<std::size_t>(w - buffer) - kept);
  return true;
}

JsonResult<std::string_view> JsonReader::parse_string_careful(std::size_t open) {
  const std::size_t start = open + 1;
  const char* data = doc_.data();
  const std::size_t size = doc_.size();
  for (std::size_t i = start; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (!string_stop[c]) continue;
    if (c == '\\') return parse_string_slow(start, i);
    pos_ = i + 1;
    if (c != '"') return json_fail(error_here(std::string(msg_control)));
    const std::string_view text(data + start, i - start);
    if (!utf8_valid(text)) return json_fail(error_here(std::string(msg_bad_code_point)));
    return text;
  }
  pos_ = size;
  return json_fail(error_at_peek(std::string(msg_eof_string)));
}

JsonResult<std::string_view> JsonReader::parse_string_slow(std::size_t start, std::size_t run_end) {
  scratch_.resize(scratch_kept_);
  scratch_.append(doc_.data() + start, run_end - start);
  pos_ = run_end;
  const char* data = doc_.data();
  const std::size_t size = doc_.size();
  for (;;) {
    if (pos_ >= size) return json_fail(error_at_peek(std::string(msg_eof_string)));
    const auto c = static_cast<unsigned char>(data[pos_]);
    if (c == '"') {
      ++pos_;
      const std::string_view text = std::string_view(scratch_).substr(scratch_kept_);
      if (!utf8_valid(text)) return json_fail(error_here(std::string(msg_bad_code_point)));
      return text;
    }
    if (c == '\\') {
      ++pos_;
      if (auto st = parse_escape(scratch_); !st) return json_fail(std::move(st.error()));
      continue;
    }
    if (c < 0x20) {
      ++pos_;
      return json_fail(error_here(std::string(msg_control)));
    }
    std::size_t i = pos_;
    while (i < size && !string_stop[static_cast<unsigned char>(data[i])]) ++i;
    scratch_.append(data + pos_, i - pos_);
    pos_ = i;
  }
}

JsonStatus JsonReader::parse_escape(std::string& out) {
  const std::size_t size = doc_.size();
  if (pos_ >= size) return json_fail(error_at_peek(std::string(msg_eof_string)));
  const char c = doc_[pos_++];
  switch (c) {
    case '"': out += '"'; return {};
    case '\\': out += '\\'; return {};
    case '/': out += '/'; return {};
    case 'b': out += '\b'; return {};
    case 'f': out += '\f'; return {};
    case 'n': out += '\n'; return {};
    case 'r': out += '\r'; return {};
    case 't': out += '\t'; return {};
    case 'u': break;
    default: return json_fail(error_here("invalid escape"));
  }
  auto hex4 = [&]() -> JsonResult<std::uint32_t> {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      if (pos_ >= size) return json_fail(error_at_peek(std::string(msg_eof_string)));
      int d = hex_digit_value(doc_[pos_]);
      if (d < 0) return json_fail(error_at_peek("unexpected end of hex escape"));
      v = (v << 4) | static_cast<std::uint32_t>(d);
      ++pos_;
    }
    return v;
  };
  auto first = hex4();
  if (!first) return json_fail(std::move(first.error()));
  std::uint32_t cp = *first;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return json_fail(error_here(std::string(msg_bad_code_point)));
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    if (pos_ >= size) return json_fail(error_at_peek(std::string(msg_eof_string)));
    if (doc_[pos_] != '\\') return json_fail(error_at_peek("lone leading surrogate in hex escape"));
    ++pos_;
    if (pos_ >= size) return json_fail(error_at_peek(std::string(msg_eof_string)));
    if (doc_[pos_] != 'u') return json_fail(error_at_peek("lone leading surrogate in hex escape"));
    ++pos_;
    auto second = hex4();
    if (!second) return json_fail(std::move(second.error()));
    if (*second < 0xDC00 || *second > 0xDFFF)
      return json_fail(error_here("lone leading surrogate in hex escape"));
    cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
  }
  append_utf8(out, cp);
  return {};
}

JsonResult<JsonNumber> JsonReader::parse_number() {
  const char* data = doc_.data();
  const std::size_t size = doc_.size();
  const std::size_t start = pos_;
  const bool negative = data[pos_] == '-';
  if (negative) ++pos_;
  if (pos_ >= size) return json_fail(error_at_peek(std::string(msg_invalid_number)));
  std::uint64_t mantissa = 0;
  bool overflow = false;
  if (data[pos_] == '0') {
    ++pos_;
    if (pos_ < size && is_digit(data[pos_])) return json_fail(error_at_peek(std::string(msg_invalid_number)));
  } else if (is_digit(data[pos_])) {
    while (pos_ < size && is_digit(data[pos_])) {
      auto d = static_cast<std::uint64_t>(data[pos_] - '0');
      if (mantissa > (UINT64_MAX - d) / 10) overflow = true;
      mantissa = mantissa * 10 + d;
      ++pos_;
    }
  } else {
    return json_fail(error_at_peek(std::string(msg_invalid_number)));
  }
  const std::size_t int_end = pos_;
  bool is_float = false;
  if (pos_ < size && data[pos_] == '.') {
    ++pos_;
    if (pos_ >= size || !is_digit(data[pos_])) return json_fail(error_at_peek(std::string(msg_invalid_number)));
    while (pos_ < size && is_digit(data[pos_])) ++pos_;
    is_float = true;
  }
  std::int64_t exponent = 0;
  if (pos_ < size && (data[pos_] == 'e' || data[pos_] == 'E')) {
    ++pos_;
    bool exp_negative = false;
    if (pos_ < size && (data[pos_] == '+' || data[pos_] == '-')) exp_negative = data[pos_++] == '-';
    if (pos_ >= size || !is_digit(data[pos_])) return json_fail(error_at_peek(std::string(msg_invalid_number)));
    while (pos_ < size && is_digit(data[pos_])) {
      if (exponent < 100000000) exponent = exponent * 10 + (data[pos_] - '0');
      ++pos_;
    }
    if (exp_negative) exponent = -exponent;
    is_float = true;
  }
  JsonNumber n;
  if (!is_float && !overflow) {
    if (!negative) {
      n.kind = JsonNumber::Kind::Unsigned;
      n.u = mantissa;
      return n;
    }
    if (mantissa != 0 && mantissa <= (std::uint64_t{1} << 63)) {
      n.kind = JsonNumber::Kind::Negative;
      n.i = static_cast<std::int64_t>(0 - mantissa);
      return n;
    }
  }
  n.kind = JsonNumber::Kind::Float;
  auto res = std::from_chars(data + start, data + pos_, n.f);
  if (res.ec == std::errc::result_out_of_range) {
    // Beyond the 64-bit range (an error) or below it (zero): the decimal exponent of the first
    // significant digit decides.
    std::int64_t lead = -1;
    std::size_t digits_start = start + (negative ? 1 : 0);
    std::size_t significant = digits_start;
    while (significant < int_end && data[significant] == '0') ++significant;
    if (significant < int_end) {
      lead = static_cast<std::int64_t>(int_end - significant) - 1;
    } else if (int_end < size && data[int_end] == '.') {
      std::size_t k = int_end + 1;
      while (k < pos_ && data[k] == '0') ++k;
      lead = -static_cast<std::int64_t>(k - int_end);
    }
    if (lead + exponent > 0) return json_fail(error_here("number out of range"));
    n.f = negative ? -0.0 : 0.0;
  } else if (res.ec != std::errc()) {
    return json_fail(error_here(std::string(msg_invalid_number)));
  }
  return n;
}

JsonStatus JsonReader::parse_literal_rest(std::string_view rest) {
  for (char expected : rest) {
    if (pos_ >= doc_.size()) return json_fail(error_at_peek(std::string(msg_eof_value)));
    if (doc_[pos_++] != expected) return json_fail(error_here("expected ident"));
  }
  return {};
}

JsonError JsonReader::peek_invalid_type(std::string_view expected) {
  std::string found;
  switch (peek()) {
    case 'n':
      ++pos_;
      if (auto st = parse_literal_rest("ull"); !st) return std::move(st.error());
      found = describe_null;
      break;
    case 't':
      ++pos_;
      if (auto st = parse_literal_rest("rue"); !st) return std::move(st.error());
      found = describe_boolean(true);
      break;
    case 'f':
      ++pos_;
      if (auto st = parse_literal_rest("alse"); !st) return std::move(st.error());
      found = describe_boolean(false);
      break;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      auto n = parse_number();
      if (!n) return std::move(n.error());
      found = n->describe();
      break;
    }
    case '"': {
      auto s = parse_string();
      if (!s) return std::move(s.error());
      found = describe_string(*s);
      break;
    }
    case '[': found = describe_sequence; break;
    case '{': found = describe_map; break;
    default: return error_at_peek("expected value");
  }
  return fix_position(json_error_invalid_type(found, expected));
}

JsonResult<bool> JsonReader::seq_has_next(bool& first) {
  skip_whitespace();
  if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_list)));
  const char c = doc_[pos_];
  if (c == ']') return false;
  if (first) {
    first = false;
    return true;
  }
  if (c != ',') return json_fail(error_at_peek("expected `,` or `]`"));
  ++pos_;
  skip_whitespace();
  if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_value)));
  if (doc_[pos_] == ']') return json_fail(error_at_peek("trailing comma"));
  return true;
}

JsonResult<bool> JsonReader::map_has_next_key(bool& first) {
  skip_whitespace();
  if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_object)));
  const char c = doc_[pos_];
  if (c == '}') return false;
  if (first) {
    first = false;
    if (c != '"') return json_fail(error_at_peek("key must be a string"));
    return true;
  }
  if (c != ',') return json_fail(error_at_peek("expected `,` or `}`"));
  ++pos_;
  skip_whitespace();
  if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_value)));
  if (doc_[pos_] == '}') return json_fail(error_at_peek("trailing comma"));
  if (doc_[pos_] != '"') return json_fail(error_at_peek("key must be a string"));
  return true;
}

JsonResult<std::optional<std::string_view>> JsonReader::next_key(bool& first) {
  auto more = map_has_next_key(first);
  if (!more) return json_fail(std::move(more.error()));
  if (!*more) return std::optional<std::string_view>();
  auto key = parse_string();
  if (!key) return json_fail(std::move(key.error()));
  return std::optional<std::string_view>(*key);
}

JsonStatus JsonReader::expect_colon() {
  skip_whitespace();
  if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_object)));
  if (doc_[pos_] != ':') return json_fail(error_at_peek("expected `:`"));
  ++pos_;
  return {};
}

JsonStatus JsonReader::end_object() {
  skip_whitespace();
  if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_object)));
  const char c = doc_[pos_];
  if (c == '}') {
    ++pos_;
    return {};
  }
  if (c == ',') return json_fail(error_at_peek("trailing comma"));
  return json_fail(error_at_peek("trailing characters"));
}

JsonStatus JsonReader::end_array() {
  skip_whitespace();
  if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_list)));
  const char c = doc_[pos_];
  if (c == ']') {
    ++pos_;
    return {};
  }
  if (c == ',') {
    ++pos_;
    skip_whitespace();
    if (peek() == ']') return json_fail(error_at_peek("trailing comma"));
  }
  return json_fail(error_at_peek("trailing characters"));
}

std::size_t JsonReader::skippable_number_end() const {
  const char* d = doc_.data();
  const std::size_t size = doc_.size();
  std::size_t i = pos_;
  if (d[i] == '-') ++i;
  const std::size_t digits = i;
  if (i < size && d[i] == '0') {
    ++i;
    if (i < size && is_digit(d[i])) return 0;
  } else {
    while (i < size && is_digit(d[i])) ++i;
    if (i == digits) return 0;
  }
  const std::size_t whole_digits = i - digits;
  if (i < size && d[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < size && is_digit(d[i])) ++i;
    if (i == fraction) return 0;
  }
  long exponent = 0;
  if (i < size && (d[i] == 'e' || d[i] == 'E')) {
    ++i;
    const bool negative = i < size && d[i] == '-';
    if (i < size && (d[i] == '+' || d[i] == '-')) ++i;
    const std::size_t first = i;
    for (; i < size && is_digit(d[i]) && i - first < 4; ++i) exponent = exponent * 10 + (d[i] - '0');
    if (i == first || (i < size && is_digit(d[i]))) return 0;
    if (negative) exponent = -exponent;
  }
  // Below 10^300 a double holds the value: only a number near the range's end or past it needs
  // the reader's conversion, which refuses it ("number out of range").
  if (static_cast<long>(whole_digits) + exponent > 300) return 0;
  return i;
}

JsonStatus JsonReader::skip_string() {
  auto s = parse_string();
  if (!s) return json_fail(std::move(s.error()));
  return {};
}

JsonStatus JsonReader::skip_value() {
  skip_stack_.clear();
  for (;;) {
    // A value must begin here.
    skip_whitespace();
    if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_value)));
    const char c = doc_[pos_];
    bool opened = false;
    switch (c) {
      case '"':
        if (auto st = skip_string(); !st) return st;
        break;
      case 't':
        ++pos_;
        if (auto st = parse_literal_rest("rue"); !st) return st;
        break;
      case 'f':
        ++pos_;
        if (auto st = parse_literal_rest("alse"); !st) return st;
        break;
      case 'n':
        ++pos_;
        if (auto st = parse_literal_rest("ull"); !st) return st;
        break;
      case '[':
        ++pos_;
        skip_whitespace();
        if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_list)));
        if (doc_[pos_] == ']') {
          ++pos_;
        } else {
          skip_stack_.push_back('[');
          opened = true;
        }
        break;
      case '{':
        ++pos_;
        skip_whitespace();
        if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_object)));
        if (doc_[pos_] == '}') {
          ++pos_;
        } else {
          if (doc_[pos_] != '"') return json_fail(error_at_peek("key must be a string"));
          if (auto st = skip_string(); !st) return st;
          if (auto st = expect_colon(); !st) return st;
          skip_stack_.push_back('{');
          opened = true;
        }
        break;
      default:
        if (c == '-' || is_digit(c)) {
          if (const std::size_t end = skippable_number_end(); end != 0) {
            pos_ = end;
          } else if (auto n = parse_number(); !n) {
            return json_fail(std::move(n.error()));
          }
          break;
        }
        return json_fail(error_at_peek("expected value"));
    }
    if (opened) continue;
    // After a value: close what ends here, or find the next value of the open container.
    bool next_value = false;
    while (!skip_stack_.empty() && !next_value) {
      skip_whitespace();
      const bool in_array = skip_stack_.back() == '[';
      if (at_end()) return json_fail(error_at_peek(std::string(in_array ? msg_eof_list : msg_eof_object)));
      const char d = doc_[pos_];
      if (d == (in_array ? ']' : '}')) {
        ++pos_;
        skip_stack_.pop_back();
        continue;
      }
      if (d != ',') return json_fail(error_at_peek(in_array ? "expected `,` or `]`" : "expected `,` or `}`"));
      ++pos_;
      skip_whitespace();
      if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_value)));
      const char e = doc_[pos_];
      if (e == (in_array ? ']' : '}')) return json_fail(error_at_peek("trailing comma"));
      if (!in_array) {
        if (e != '"') return json_fail(error_at_peek("key must be a string"));
        if (auto st = skip_string(); !st) return st;
        if (auto st = expect_colon(); !st) return st;
      }
      next_value = true;
    }
    if (!next_value) return {};
  }
}

JsonStatus JsonReader::skip_value_after_colon() {
  if (auto st = expect_colon(); !st) return st;
  return skip_value();
}

bool JsonReader::quick_skip_value_after_colon() {
  const std::size_t size = doc_.size();
  auto key_and_colon = [&] {
    std::string_view key;
    if (pos_ >= size || doc_[pos_] != '"' || !quick_text(key)) return false;
    skip_whitespace();
    if (pos_ >= size || doc_[pos_] != ':') return false;
    ++pos_;
    return true;
  };
  skip_whitespace();
  if (pos_ >= size || doc_[pos_] != ':') return false;
  ++pos_;
  // The open arrays and objects, one bit each (set for an object): no vector to grow, and what
  // goes deeper is left to the careful skip.
  constexpr std::size_t deepest = 256;
  std::uint64_t objects[deepest / 64] = {};
  std::size_t open = 0;
  for (;;) {
    skip_whitespace();
    if (pos_ >= size) return false;
    const char c = doc_[pos_];
    switch (c) {
      case '"': {
        std::string_view text;
        if (!quick_text(text)) return false;
        break;
      }
      case 't':
        ++pos_;
        if (!quick_literal_rest("rue")) return false;
        break;
      case 'f':
        ++pos_;
        if (!quick_literal_rest("alse")) return false;
        break;
      case 'n':
        ++pos_;
        if (!quick_literal_rest("ull")) return false;
        break;
      case '[':
      case '{': {
        ++pos_;
        skip_whitespace();
        if (pos_ >= size) return false;
        if (doc_[pos_] == (c == '[' ? ']' : '}')) {
          ++pos_;
          break;
        }
        if (open == deepest) return false;
        const std::uint64_t bit = std::uint64_t{1} << (open % 64);
        if (c == '{') {
          objects[open / 64] |= bit;
          if (!key_and_colon()) return false;
        } else {
          objects[open / 64] &= ~bit;
        }
        ++open;
        continue;
      }
      default: {
        if (c != '-' && !is_digit(c)) return false;
        const std::size_t end = skippable_number_end();
        if (end == 0) return false;
        pos_ = end;
        break;
      }
    }
    // After a value: close what ends here, or stand at the next value of the open container.
    for (;;) {
      if (open == 0) return true;
      skip_whitespace();
      if (pos_ >= size) return false;
      const bool in_object = (objects[(open - 1) / 64] >> ((open - 1) % 64) & 1) != 0;
      const char d = doc_[pos_];
      if (d == (in_object ? '}' : ']')) {
        ++pos_;
        --open;
        continue;
      }
      if (d != ',') return false;
      ++pos_;
      if (in_object) {
        skip_whitespace();
        if (!key_and_colon()) return false;
      }
      break;
    }
  }
}

JsonStatus JsonReader::expect_null_unit() {
  skip_whitespace();
  if (at_end()) return json_fail(error_at_peek(std::string(msg_eof_value)));
  if (doc_[pos_] == 'n') {
    ++pos_;
    return parse_literal_rest("ull");
  }
  return json_fail(peek_invalid_type("unit"));
}

JsonStatus JsonReader::finish() {
  skip_whitespace();
  if (!at_end()) return json_fail(error_at_peek("trailing characters"));
  return {};
}

}  // namespace korvo::protocol
