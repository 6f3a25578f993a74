#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "korvo/protocol/number_format.hpp"

namespace korvo::protocol {

struct Uuid;

// The state of one object while its members are written.
enum class ObjectWriteState : std::uint8_t { AwaitingFirst, AfterFirst, Closed };

// Appends JSON text to one buffer, compact (frames: no whitespace at all) or indented (reports:
// every member and element on a line of its own, two spaces per level). Writing into memory
// cannot fail.
//
// The buffer is a string whose size is the room made so far; what is written is its first
// `len_` bytes. Room is made without filling it, so each write is a copy into place.
class JsonWriter {
 public:
  enum class Style : std::uint8_t { Compact, Indented };

  explicit JsonWriter(Style style = Style::Compact) : style_(style) { grow(128); }

  bool indented() const { return style_ == Style::Indented; }
  std::string_view text() const { return {out_.data(), len_}; }
  std::string take() {
    out_.resize(len_);
    len_ = 0;
    return std::move(out_);
  }
  std::size_t written() const { return len_; }
  // Makes room for `bytes` more at once (a long list's estimate), so it grows once, not often.
  void reserve_more(std::size_t bytes) { (void)room(bytes); }

  void raw(std::string_view bytes) { put(bytes.data(), bytes.size()); }
  void raw(char c) { *room(1) = c, ++len_; }

  // Values. In the indented form the caller marks each finished member or element through
  // key()/element(), which set what the closing brackets need.
  void string(std::string_view text);  // escaped, the same in both forms
  void null() { put("null", 4); }
  void boolean(bool value) {
    // "true" and "fals" are both four bytes; "false" gets its last byte after.
    char* p = room(5);
    std::memcpy(p, value ? "true" : "fals", 4);
    p[4] = 'e';
    len_ += value ? 4 : 5;
  }
  void unsigned_integer(std::uint64_t value) { len_ += format_u64(value, room(number_buffer_size)); }
  void signed_integer(std::int64_t value) { len_ += format_i64(value, room(number_buffer_size)); }
  void float32(float value);
  void float64(double value);
  void uuid(const Uuid& value);

  // Objects: the member count tells whether the object is known to be empty ("{}" at once).
  ObjectWriteState begin_object(std::size_t member_count) {
    if (style_ == Style::Indented) return begin_indented_object(member_count);
    if (member_count == 0) {
      put("{}", 2);
      return ObjectWriteState::Closed;
    }
    raw('{');
    return ObjectWriteState::AwaitingFirst;
  }
  // Separator, line break and indentation, the key and the colon; the value follows.
  void key(ObjectWriteState& state, std::string_view key);
  // The same for a declared member name, which holds nothing that needs escaping.
  void plain_key(ObjectWriteState& state, std::string_view key) {
    const bool comma = state == ObjectWriteState::AfterFirst;
    state = ObjectWriteState::AfterFirst;
    if (style_ == Style::Indented) {
      indented_plain_key(comma, key);
      return;
    }
    char* p = room(key.size() + 4);
    *p = ',';
    p += comma;
    *p++ = '"';
    std::memcpy(p, key.data(), key.size());
    p += key.size();
    *p++ = '"';
    *p++ = ':';
    len_ = static_cast<std::size_t>(p - out_.data());
  }
  void end_object(ObjectWriteState state) {
    if (state == ObjectWriteState::Closed) return;
    if (style_ == Style::Indented) close_indented();
    raw('}');
  }

  // Arrays: "[]" at once when empty; else element() before each element, then end_array().
  void begin_array(bool empty) {
    if (empty) {
      put("[]", 2);
      return;
    }
    raw('[');
    if (style_ == Style::Indented) {
      ++depth_;
      value_written_ = false;
    }
  }
  void element(bool first) {
    if (!first) raw(',');
    if (style_ == Style::Indented) newline_indent();
  }
  void end_array() {
    if (style_ == Style::Indented) {
      --depth_;
      newline_indent();
    }
    raw(']');
  }
  // Marks that a member value or element was written (indented closing brackets need it).
  void value_done() { value_written_ = true; }

 private:
  char* room(std::size_t n) {
    if (out_.size() - len_ < n) grow(n);
    return out_.data() + len_;
  }
  void put(const char* bytes, std::size_t n) {
    std::memcpy(room(n), bytes, n);
    len_ += n;
  }
  void grow(std::size_t n);
  void newline_indent();
  ObjectWriteState begin_indented_object(std::size_t member_count);
  void indented_plain_key(bool comma, std::string_view key);
  void close_indented();

  std::string out_;
  std::size_t len_ = 0;
  Style style_;
  std::uint32_t depth_ = 0;
  bool value_written_ = false;
};

}  // namespace korvo::protocol
