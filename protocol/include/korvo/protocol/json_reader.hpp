#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <algorithm>
#include <array>
#include <bit>

#include "korvo/protocol/json_error.hpp"
#include "korvo/support/utf8.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The quick readers' steps are compiled into their callers: their constant arguments (a key's
// length above all) are what makes them quick.
#define KORVO_JSON_QUICK inline __attribute__((always_inline))

namespace korvo::protocol {

#if defined(__SSE2__)
// One bit per byte of `v` that a JSON string cannot hold as it is: a quote, a backslash or a
// control byte. What ends the reader's plain runs and what the writer escapes.
inline __attribute__((always_inline)) unsigned json_string_stops(__m128i v) {
  const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
  const __m128i stops = _mm_or_si128(marks, _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v));
  return static_cast<unsigned>(_mm_movemask_epi8(stops));
}
#endif

namespace detail {

// What a UTF-8 sequence's first byte asks of the bytes after it: its length, the range of the
// second byte (which rules out overlong forms, surrogates and what lies beyond U+10FFFF), and, in
// the sequence's four bytes read as a little-endian word, the bits that must read 10 after the
// second. An ASCII byte asks nothing; a byte that begins no sequence asks the second byte to be
// 0x00 and 0x80 at once.
struct Utf8Lead {
  std::uint32_t tails;
  std::uint8_t length;
  std::uint8_t second_low;
  std::uint8_t second_span;
};
inline constexpr auto utf8_leads = [] {
  std::array<Utf8Lead, 256> t{};
  auto lead = [](std::uint32_t tails, unsigned length, unsigned low, unsigned high) {
    return Utf8Lead{tails, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(low),
                    static_cast<std::uint8_t>(high - low)};
  };
  for (unsigned c = 0; c < 256; ++c) {
    if (c < 0x80)
      t[c] = lead(0, 1, 0, 0xFF);
    else if (c >= 0xC2 && c <= 0xDF)
      t[c] = lead(0, 2, 0x80, 0xBF);
    else if (c >= 0xE0 && c <= 0xEF)
      t[c] = lead(0x00C00000u, 3, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF);
    else if (c >= 0xF0 && c <= 0xF4)
      t[c] = lead(0xC0C00000u, 4, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF);
    else
      t[c] = lead(0xFFFFFFFFu, 0, 0, 0);
  }
  return t;
}();

}  // namespace detail

// The readers take a text's bytes a word at a time, the first byte in the word's lowest bits.
static_assert(std::endian::native == std::endian::little);

// One number as the document wrote it: an integer within the 64-bit ranges, or anything else
// (a fraction, an exponent, "-0", or an integer beyond the ranges) as a 64-bit float.
struct JsonNumber {
  enum class Kind : std::uint8_t { Unsigned, Negative, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t u = 0;  // Unsigned
  std::int64_t i = 0;   // Negative (always below zero)
  double f = 0;         // Float

  std::string describe() const;
};

// The pull reader over one JSON document held whole in memory. It owns the position, a scratch
// buffer for strings with escapes, and the nesting budget shared by the whole document (127 open
// arrays and objects; the 128th fails). Nothing is built but what the caller asks for, and line
// and column are counted only when an error is made.
class JsonReader {
 public:
  static constexpr std::uint8_t initial_depth = 128;

  explicit JsonReader(std::string_view document) : doc_(document) {}
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  std::string_view document() const { return doc_; }
  std::size_t offset() const { return pos_; }
  bool at_end() const { return pos_ >= doc_.size(); }
  // The next byte, or -1 at the end of the input.
  KORVO_JSON_QUICK int peek() const { return pos_ < doc_.size() ? static_cast<unsigned char>(doc_[pos_]) : -1; }
  void advance() { ++pos_; }
  KORVO_JSON_QUICK void skip_whitespace() {
    while (pos_ < doc_.size()) {
      char c = doc_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
      ++pos_;
    }
  }
  // skip_whitespace() then peek().
  KORVO_JSON_QUICK int peek_token() {
    // The daemon writes without whitespace: a byte above the space is the token itself.
    if (pos_ < doc_.size()) {
      const auto c = static_cast<unsigned char>(doc_[pos_]);
      if (c > ' ') return c;
    }
    skip_whitespace();
    return peek();
  }

  // Errors placed at the looked-at byte (the next one; the last byte at the end of the input),
  // which syntax errors name, or at the reading position (the last byte consumed), which the
  // errors of the value and record rules name.
  JsonError error_at_peek(std::string message) const;
  JsonError error_here(std::string message) const;
  // An unplaced error gets the reading position; a placed one is returned as it is.
  JsonError fix_position(JsonError error) const;

  // Takes one level of the nesting budget for the bracket at the looked-at byte and consumes it;
  // "recursion limit exceeded" at the bracket when the budget is spent.
  JsonStatus enter();
  void leave() { ++depth_; }
  std::uint8_t depth_left() const { return depth_; }

  // At a double quote: reads the string and resolves its escapes. The view points into the
  // document when there were none, else into the scratch buffer (valid until the next string).
  JsonResult<std::string_view> parse_string();
  // At '-' or a digit.
  JsonResult<JsonNumber> parse_number();
  // After the first letter of a literal was consumed: the rest must follow ("expected ident").
  JsonStatus parse_literal_rest(std::string_view rest);

  // The error for a value that is not what the reader expects, at the looked-at byte (whitespace
  // already skipped): strings, numbers and literals are consumed and named, arrays and objects
  // named without being consumed. The invalid-type result is placed after what was consumed.
  JsonError peek_invalid_type(std::string_view expected);

  // Walk of an array: skips whitespace and answers whether an element follows ("]" left
  // unconsumed), handling the separators; `first` says whether no element was taken yet.
  JsonResult<bool> seq_has_next(bool& first);
  // Walk of an object: as above, standing at the key's opening quote when one follows.
  JsonResult<bool> map_has_next_key(bool& first);
  // map_has_next_key(), then the key read as by parse_string(); nothing at the end of the object.
  JsonResult<std::optional<std::string_view>> next_key(bool& first);
  // Whitespace, then the colon after a key.
  JsonStatus expect_colon();
  // The closing checks run after the content of a record or list, also after a failure.
  JsonStatus end_object();
  JsonStatus end_array();
  // Skips one well-formed value of any kind without recursion and without touching the budget.
  JsonStatus skip_value();
  // After an unknown key: the colon, then skip_value().
  JsonStatus skip_value_after_colon();
  // The content of a unit variant in object form: the literal null ("expected unit" otherwise).
  JsonStatus expect_null_unit();
  // After the top-level value only whitespace may follow ("trailing characters").
  JsonStatus finish();

  // The quick readers of well-formed input. Each answers false where the careful reader above
  // could fail or where the input takes a rarer form; the caller then reads the value again
  // carefully from where it began (rewind()), or gives up. None of them builds an error.
  void rewind(std::size_t offset) { pos_ = offset; }
  // Texts with escapes are resolved into the scratch buffer after what is kept there. A record
  // that packs its texts keeps each one that is not in the document until it is read whole
  // (keep() answers where the kept copy starts), then lets them go (release_to(kept() before)).
  std::size_t kept() const { return scratch_kept_; }
  const char* kept_data() const { return scratch_.data(); }
  std::size_t keep(std::string_view text) {
    const std::size_t at = scratch_kept_;
    if (text.data() != scratch_.data() + at) {  // not the text just resolved there
      if (scratch_.size() < at + text.size()) scratch_.resize(at + text.size());
      std::memmove(scratch_.data() + at, text.data(), text.size());
    }
    scratch_kept_ = at + text.size();
    return at;
  }
  void release_to(std::size_t mark) { scratch_kept_ = mark; }
  // Claims `bytes` of the document for records a guessed list capacity expects there, or answers
  // false when the guesses so far have claimed too much of it: all of them together claim at most
  // the document's size.
  bool take_guess_allowance(std::size_t bytes) {
    if (bytes > guess_allowance_) return false;
    guess_allowance_ -= bytes;
    return true;
  }
  KORVO_JSON_QUICK bool quick_enter() {
    if (depth_ == 1) return false;
    --depth_;
    ++pos_;
    return true;
  }
  // At a double quote: a string without escapes (valid UTF-8, no control bytes), viewed in the
  // document. False, with the position unchanged, for anything else.
  KORVO_JSON_QUICK bool quick_string(std::string_view& out) {
    if (!quick_peek_string(out)) return false;
    pos_ += out.size() + 2;
    return true;
  }
  // The same, without consuming it.
  KORVO_JSON_QUICK bool quick_peek_string(std::string_view& out) const {
    const std::size_t start = pos_ + 1;
    const std::size_t stop = checked_run(start);
    if (stop >= doc_.size() || doc_[stop] != '"') return false;
    out = std::string_view(doc_.data() + start, stop - start);
    return true;
  }
  // At a double quote: the string with its escapes resolved, in one pass over the document that
  // also checks the UTF-8; viewed in the document, or in the scratch buffer where it held escapes
  // (valid until the next text is read). False, with the position unchanged, wherever the careful
  // reader could fail.
  KORVO_JSON_QUICK bool quick_text(std::string_view& out) {
    const std::size_t start = pos_ + 1;
    const std::size_t stop = checked_run(start);
    if (stop >= doc_.size()) return false;
    if (doc_[stop] == '"') {
      out = std::string_view(doc_.data() + start, stop - start);
      pos_ = stop + 1;
      return true;
    }
    // Resolved in the scratch buffer, whose room outlasts each text, so that the member's own
    // string is made once at its size instead of growing by steps as the escapes are resolved.
    return doc_[stop] == '\\' && quick_escaped_rest(start, stop, out);
  }
  // After an unknown key: the colon, then one value of any kind, skipped. False, with the position
  // left anywhere, wherever the careful skip_value_after_colon() could fail, and for values nested
  // deeper than the quick reader follows.
  bool quick_skip_value_after_colon();
  // At a double quote: whether the key `key` (which needs no escapes) and its colon stand here;
  // if so they are consumed, else nothing is.
  KORVO_JSON_QUICK bool quick_key(std::string_view key) {
    const std::size_t n = key.size();
    const char* p = doc_.data() + pos_;
    if (pos_ + n + 3 > doc_.size() || p[n + 1] != '"' || !same_bytes(p + 1, key.data(), n)) return false;
    const std::size_t start = pos_;
    pos_ += n + 2;
    skip_whitespace();
    if (pos_ >= doc_.size() || doc_[pos_] != ':') {
      pos_ = start;
      return false;
    }
    ++pos_;
    return true;
  }
  // After the first letter of a literal: whether the rest follows; consumed if so.
  // The length is the literal's, so the comparison is a few loads even inside a reader too large
  // for the compiler to fold a runtime length.
  template <std::size_t K>
  KORVO_JSON_QUICK bool quick_literal_rest(const char (&rest)[K]) {
    constexpr std::size_t n = K - 1;
    if (doc_.size() - pos_ < n || !same_bytes(doc_.data() + pos_, rest, n)) return false;
    pos_ += n;
    return true;
  }
  // At a digit: an integer of at most 19 digits with nothing of a fraction or exponent after it.
  KORVO_JSON_QUICK bool quick_unsigned(std::uint64_t& out) {
    const char* d = doc_.data();
    const std::size_t size = doc_.size();
    std::size_t i = pos_;
    std::uint64_t v = 0;
    const std::size_t limit = std::min(size, i + 19);
    while (i < limit && static_cast<unsigned char>(d[i] - '0') < 10) v = v * 10 + static_cast<unsigned char>(d[i++] - '0');
    if (i < size) {
      const char c = d[i];
      if (static_cast<unsigned char>(c - '0') < 10 || c == '.' || c == 'e' || c == 'E') return false;
    }
    if (d[pos_] == '0' && i - pos_ > 1) return false;
    pos_ = i;
    out = v;
    return true;
  }

 private:
  struct Position {
    std::size_t line;
    std::size_t column;
  };
  Position position_of(std::size_t index) const;
  // Equality of n bytes, compiled into a few loads where n is a constant.
  static KORVO_JSON_QUICK bool same_bytes(const char* a, const char* b, std::size_t n) {
    auto word = [](const char* p) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      return w;
    };
    if (n < 8) {
      for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
      return true;
    }
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (word(a + i) != word(b + i)) return false;
    return word(a + n - 8) == word(b + n - 8);
  }
  // The length of the well-formed UTF-8 sequence that begins at `p`, or 0 (no overlong forms, no
  // surrogates, nothing beyond U+10FFFF, nothing cut by `end`, the document's): the first byte's
  // entry checks the sequence's four bytes at once, without a branch on its length.
  static KORVO_JSON_QUICK std::size_t utf8_sequence_at(const char* p, const char* end) {
    // Bytes past the end read as zeros, which no sequence holds.
    std::uint32_t w = 0;
    if (end - p >= 4) [[likely]]
      std::memcpy(&w, p, 4);
    else
      for (int k = 0; p + k < end; ++k) w |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[k])) << 8 * k;
    const detail::Utf8Lead lead = detail::utf8_leads[w & 0xFF];
    const bool second = static_cast<unsigned char>((w >> 8) - lead.second_low) <= lead.second_span;
    return second && ((w ^ 0x80808080u) & lead.tails) == 0 ? lead.length : 0;
  }
  // Whether the run [from, to), which holds no stop byte and starts above ASCII, is well-formed
  // UTF-8. A short one (the pieces between escapes, mostly) is walked here; a long one is checked
  // by blocks. A sequence cannot hold a stop byte, so one cut by the run's end is found broken.
  KORVO_JSON_QUICK bool valid_run(std::size_t from, std::size_t to) const {
    if (to - from >= 32) return utf8_valid(std::string_view(doc_.data() + from, to - from));
    const char* p = doc_.data() + from;
    const char* const run_end = doc_.data() + to;
    const char* const end = doc_.data() + doc_.size();
    while (p < run_end) {
      if (static_cast<unsigned char>(*p) < 0x80) {
        ++p;
        continue;
      }
      const std::size_t n = utf8_sequence_at(p, end);
      if (n == 0) return false;
      p += n;
    }
    return true;
  }
  // Whether the bytes above ASCII of a block at `p` that holds its run's stop byte, one bit each in
  // `high` (none at or after the stop), are well-formed UTF-8: only the places of those bits are
  // visited, each sequence's bytes taken off at once.
  static KORVO_JSON_QUICK bool valid_block(const char* p, unsigned high, const char* end) {
    while (high != 0) {
      const auto k = static_cast<unsigned>(__builtin_ctz(high));
      const auto n = static_cast<unsigned>(utf8_sequence_at(p + k, end));
      if (n == 0) return false;
      high &= ~0u << (k + n);
    }
    return true;
  }
  // valid_block() out of line, for checked_run(): texts of ASCII, most of them, keep the code of
  // its many callers small.
  static bool valid_block_outlined(const char* p, unsigned high, const char* end);
  // The index of the first quote, backslash or control byte from `i` on (the size if none), every
  // byte of 0x80 or above before it checked as part of well-formed UTF-8; `npos` (above any size)
  // where one is not. The stop is found sixteen bytes at a time; a run that held bytes above ASCII
  // is then checked whole.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  KORVO_JSON_QUICK std::size_t checked_run(std::size_t i) const {
    const char* d = doc_.data();
    const std::size_t size = doc_.size();
    std::size_t wide = npos;  // the first byte above ASCII
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      const unsigned stops = json_string_stops(v);
      unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
      if (stops != 0) {
        const auto k = static_cast<unsigned>(__builtin_ctz(stops));
        high &= (1u << k) - 1;
        if (wide == npos) return high == 0 || valid_block_outlined(d + i, high, d + size) ? i + k : npos;
        return valid_run(wide, i + k) ? i + k : npos;
      }
      if (high != 0 && wide == npos) wide = i + static_cast<std::size_t>(__builtin_ctz(high));
    }
#endif
    for (; i < size; ++i) {
      const auto c = static_cast<unsigned char>(d[i]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      if (c >= 0x80 && wide == npos) wide = i;
    }
    return wide == npos || valid_run(wide, i) ? i : npos;
  }
  // quick_text() from the first backslash on (the run before it checked), resolved in the
  // scratch buffer.
  bool quick_escaped_rest(std::size_t start, std::size_t backslash, std::string_view& out);
  // The careful reading of the string at `open`, its quote: what gives every error its text and place.
  JsonResult<std::string_view> parse_string_careful(std::size_t open);
  JsonResult<std::string_view> parse_string_slow(std::size_t start, std::size_t run_end);
  JsonStatus parse_escape(std::string& out);
  JsonStatus skip_string();
  // At '-' or a digit: where the number ends when it is well formed and within the range a double
  // holds, which is all a skipped value needs; 0 where parse_number() must decide.
  std::size_t skippable_number_end() const;

  std::string_view doc_;
  std::size_t pos_ = 0;
  std::uint8_t depth_ = initial_depth;
  std::size_t guess_allowance_ = doc_.size();
  std::string scratch_;
  std::size_t scratch_kept_ = 0;
  std::vector<char> skip_stack_;
};

}  // namespace korvo::protocol
