#include "korvo/support/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

namespace korvo {

namespace {

// Length of the well-formed sequence at `pos`, or, when there is none, the negated length of its
// longest well-formed beginning (at least one byte): the part that one U+FFFD replaces.
long sequence_length(std::string_view text, std::size_t pos) {
  auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return 1;
  unsigned char lo = 0x80, hi = 0xBF;
  long length;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (long i = 1; i < length; ++i) {
    if (pos + i >= text.size()) return -i;
    auto c = static_cast<unsigned char>(text[pos + i]);
    if (c < lo || c > hi) return -i;
    lo = 0x80, hi = 0xBF;
  }
  return length;
}

}  // namespace

std::optional<Utf8Char> utf8_decode(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return std::nullopt;
  long length = sequence_length(text, pos);
  if (length < 0) return std::nullopt;
  auto lead = static_cast<unsigned char>(text[pos]);
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t cp = lead & kLeadMask[length];
  for (long i = 1; i < length; ++i) cp = cp << 6 | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  return Utf8Char{cp, static_cast<std::size_t>(length)};
}

void utf8_append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {

bool valid_one_by_one(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    long length = sequence_length(text, pos);
    if (length < 0) return false;
    pos += static_cast<std::size_t>(length);
  }
  return true;
}

#if defined(__x86_64__)
// Sixteen bytes at a time by table look-ups (the method of Keiser and Lemire, "Validating UTF-8
// in less than one instruction per byte"): each byte's faults are looked up from the high half of
// the byte before it, the low half of that byte and its own high half, and the three answers
// meet in one bit per fault; the continuations that a three- or four-byte lead asks for are told
// apart from stray ones by the bytes two and three places back. Labels in CJK scripts or emoji
// are mostly such sequences, which the byte-by-byte walk takes one branch at a time.
namespace lookup {

constexpr std::uint8_t too_short = 1 << 0;   // a lead followed by ASCII or by another lead
constexpr std::uint8_t too_long = 1 << 1;    // a continuation after ASCII
constexpr std::uint8_t overlong_3 = 1 << 2;  // E0 80..9F
constexpr std::uint8_t too_large = 1 << 3;   // F4 90..BF, F5.. 90..BF
constexpr std::uint8_t surrogate = 1 << 4;   // ED A0..BF
constexpr std::uint8_t overlong_2 = 1 << 5;  // C0, C1
constexpr std::uint8_t too_large_1000 = 1 << 6;  // F5.. 80..8F
constexpr std::uint8_t overlong_4 = 1 << 6;      // F0 80..8F
constexpr std::uint8_t two_conts = 1 << 7;   // a continuation after a continuation
constexpr std::uint8_t carry = too_short | too_long | two_conts;

alignas(16) constexpr std::uint8_t first_high[16] = {
    too_long, too_long, too_long, too_long, too_long, too_long, too_long, too_long,  // ASCII
    two_conts, two_conts, two_conts, two_conts,                                      // continuation
    too_short | overlong_2,                                                          // C0..CF
    too_short,                                                                       // D0..DF
    too_short | overlong_3 | surrogate,                                              // E0..EF
    too_short | too_large | too_large_1000 | overlong_4};                            // F0..FF
alignas(16) constexpr std::uint8_t first_low[16] = {
    carry | overlong_3 | overlong_2 | overlong_4,  // _0
    carry | overlong_2,                            // _1
    carry,
    carry,
    carry | too_large,                   // _4
    carry | too_large | too_large_1000,  // _5
    carry | too_large | too_large_1000,
    carry | too_large | too_large_1000,
    carry | too_large | too_large_1000,
    carry | too_large | too_large_1000,
    carry | too_large | too_large_1000,
    carry | too_large | too_large_1000,
    carry | too_large | too_large_1000,
    carry | too_large | too_large_1000 | surrogate,  // _D
    carry | too_large | too_large_1000,
    carry | too_large | too_large_1000};
alignas(16) constexpr std::uint8_t second_high[16] = {
    too_short, too_short, too_short, too_short, too_short, too_short, too_short, too_short,  // ASCII
    too_long | overlong_2 | two_conts | overlong_3 | too_large_1000 | overlong_4,            // 80..8F
    too_long | overlong_2 | two_conts | overlong_3 | too_large,                              // 90..9F
    too_long | overlong_2 | two_conts | surrogate | too_large,                               // A0..AF
    too_long | overlong_2 | two_conts | surrogate | too_large,                               // B0..BF
    too_short, too_short, too_short, too_short};                                             // leads
// A block whose last three bytes open a sequence the block does not finish: a lead at the last
// byte, a three- or four-byte lead at the one before, a four-byte lead before that.
alignas(16) constexpr std::uint8_t ends_open[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0 - 1, 0xE0 - 1, 0xC0 - 1};

__attribute__((target("ssse3"))) inline __m128i table(const std::uint8_t (&t)[16]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(t));
}

// The faults of the block `in`, whose bytes before it are `prev`'s: one bit set per fault.
__attribute__((target("ssse3"))) inline __m128i block_faults(__m128i in, __m128i prev) {
  const __m128i low_half = _mm_set1_epi8(0x0F);
  const __m128i prev1 = _mm_alignr_epi8(in, prev, 15);
  const __m128i prev2 = _mm_alignr_epi8(in, prev, 14);
  const __m128i prev3 = _mm_alignr_epi8(in, prev, 13);
  const __m128i b1_high = _mm_shuffle_epi8(table(first_high), _mm_and_si128(_mm_srli_epi16(prev1, 4), low_half));
  const __m128i b1_low = _mm_shuffle_epi8(table(first_low), _mm_and_si128(prev1, low_half));
  const __m128i b2_high = _mm_shuffle_epi8(table(second_high), _mm_and_si128(_mm_srli_epi16(in, 4), low_half));
  const __m128i special = _mm_and_si128(_mm_and_si128(b1_high, b1_low), b2_high);
  // 0x80 where the byte two back is a three- or four-byte lead, or the byte three back a four-byte
  // one: there a continuation is due, and the two_conts bit above says it came.
  const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m128i due = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(due, special);
}

struct Blocks {
  __m128i prev, faults, open;
};

__attribute__((target("ssse3"))) inline void step(Blocks& b, __m128i in) {
  if (_mm_movemask_epi8(in) == 0) {
    b.faults = _mm_or_si128(b.faults, b.open);  // an ASCII block cannot finish what the last one opened
    b.open = _mm_setzero_si128();
  } else {
    b.faults = _mm_or_si128(b.faults, block_faults(in, b.prev));
    b.open = _mm_subs_epu8(in, table(ends_open));
  }
  b.prev = in;
}

__attribute__((target("ssse3"))) bool valid_by_blocks(const char* data, std::size_t size) {
  Blocks b{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) step(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
  if (i < size) {
    // The rest, padded with ASCII.
    alignas(16) char last[16] = {};
    std::memcpy(last, data + i, size - i);
    step(b, _mm_load_si128(reinterpret_cast<const __m128i*>(last)));
  }
  const __m128i faults = _mm_or_si128(b.faults, b.open);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(faults, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace lookup
#endif

// From the first byte above ASCII on.
bool valid_from_wide(std::string_view text) {
#if defined(__x86_64__)
  static const bool blocks = __builtin_cpu_supports("ssse3");
  if (blocks && text.size() >= 16) return lookup::valid_by_blocks(text.data(), text.size());
#endif
  return valid_one_by_one(text);
}

}  // namespace

bool utf8_valid(std::string_view text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  while (i + 16 <= size && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i))) == 0) i += 16;
#endif
  while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
  return i == size || valid_from_wide(text.substr(i));
}

std::optional<Utf8Error> utf8_error(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const long length = sequence_length(text, pos);
    if (length > 0) {
      pos += static_cast<std::size_t>(length);
      continue;
    }
    const auto broken = static_cast<std::size_t>(-length);
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (pos + broken == text.size() && lead >= 0xC2 && lead <= 0xF4) return Utf8Error{pos, std::nullopt};
    return Utf8Error{pos, broken};
  }
  return std::nullopt;
}

std::string utf8_error_text(const Utf8Error& error) {
  if (!error.error_len) return "incomplete utf-8 byte sequence from index " + std::to_string(error.valid_up_to);
  return "invalid utf-8 sequence of " + std::to_string(*error.error_len) + " bytes from index " +
         std::to_string(error.valid_up_to);
}

std::string utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    long length = sequence_length(text, pos);
    if (length > 0) {
      out.append(text.substr(pos, static_cast<std::size_t>(length)));
      pos += static_cast<std::size_t>(length);
    } else {
      out.append("\xEF\xBF\xBD");
      pos += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

std::string escape_control_characters(std::string_view text, LineBreaks breaks) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b >= 0x20 && b < 0x7F) {
      out.push_back(text[pos++]);
      continue;
    }
    const auto c = utf8_decode(text, pos);
    const char32_t cp = c ? c->code_point : b;
    const std::size_t length = c ? c->length : 1;
    const bool layout = cp == '\t' || cp == '\n' || cp == '\r';
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (!control || (layout && breaks == LineBreaks::Keep) || (cp == '\t' && breaks == LineBreaks::KeepTabs)) {
      out.append(text.substr(pos, length));
    } else if (!c) {
      fmt::format_to(std::back_inserter(out), "\\x{{{:02x}}}", static_cast<unsigned>(b));
    } else if (cp == 0 || layout) {
      out.push_back('\\');
      out.push_back(cp == 0 ? '0' : cp == '\t' ? 't' : cp == '\n' ? 'n' : 'r');
    } else {
      fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<unsigned>(cp));
    }
    pos += length;
  }
  return out;
}

bool unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    auto c = utf8_decode(text, pos);
    std::size_t length = c ? c->length : 1;
    if (c && unicode_whitespace(c->code_point)) {
      if (pos > start) out.push_back(text.substr(start, pos - start));
      start = pos + length;
    }
    pos += length;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto c = utf8_decode(text, begin);
    if (!c || !unicode_whitespace(c->code_point)) break;
    begin += c->length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character: at most four bytes, continuation bytes skipped.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    auto c = utf8_decode(text, start);
    if (!c || start + c->length != end || !unicode_whitespace(c->code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// In ascending order.
constexpr CodeRange escaped_ranges[] = {
#include "unprintable_ranges.inc"
};

}  // namespace

bool unicode_needs_escape(char32_t cp) {
  auto it = std::upper_bound(std::begin(escaped_ranges), std::end(escaped_ranges), cp,
                             [](char32_t c, const CodeRange& r) { return c < r.first; });
  if (it == std::begin(escaped_ranges)) return false;
  --it;
  return cp <= it->last;
}

namespace {

struct LowerRun {
  char32_t first, last;
  std::uint32_t stride;
  std::int32_t delta;
};
constexpr LowerRun lower_runs[] = {
#define KORVO_LOWER_CASE_RUNS
#include "lower_case_table.inc"
#undef KORVO_LOWER_CASE_RUNS
};
struct LowerSpecial {
  char32_t code_point;
  char32_t lower[3];
};
constexpr LowerSpecial lower_specials[] = {
#include "lower_case_table.inc"
};

void append_lower(std::string& out, char32_t cp) {
  for (const LowerSpecial& special : lower_specials) {
    if (special.code_point != cp) continue;
    for (char32_t c : special.lower)
      if (c != 0) utf8_append(out, c);
    return;
  }
  const auto* run = std::upper_bound(std::begin(lower_runs), std::end(lower_runs), cp,
                                     [](char32_t c, const LowerRun& r) { return c < r.first; });
  if (run != std::begin(lower_runs)) {
    --run;
    if (cp <= run->last && (cp - run->first) % run->stride == 0) cp = char32_t(std::int32_t(cp) + run->delta);
  }
  utf8_append(out, cp);
}

}  // namespace

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string unicode_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto c = utf8_decode(text, pos);
    if (!c) {
      out += text[pos++];
      continue;
    }
    if (c->code_point < 0x80) {
      out += char(c->code_point >= 'A' && c->code_point <= 'Z' ? c->code_point + 32 : c->code_point);
    } else {
      append_lower(out, c->code_point);
    }
    pos += c->length;
  }
  return out;
}

}  // namespace korvo
