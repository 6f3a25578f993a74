#include "korvo/support/utf8.hpp"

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

bool utf8_valid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    long length = sequence_length(text, pos);
    if (length < 0) return false;
    pos += static_cast<std::size_t>(length);
  }
  return true;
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

}  // namespace korvo
