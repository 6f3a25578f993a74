#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvo::protocol {

struct Uuid;

// The state of one object while its members are written.
enum class ObjectWriteState : std::uint8_t { AwaitingFirst, AfterFirst, Closed };

// Appends JSON text to one buffer, compact (frames: no whitespace at all) or indented (reports:
// every member and element on a line of its own, two spaces per level). Writing into memory
// cannot fail.
class JsonWriter {
 public:
  enum class Style : std::uint8_t { Compact, Indented };

  explicit JsonWriter(Style style = Style::Compact) : style_(style) { out_.reserve(128); }

  bool indented() const { return style_ == Style::Indented; }
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

  void raw(std::string_view bytes) { out_.append(bytes); }
  void raw(char c) { out_ += c; }

  // Values. In the indented form the caller marks each finished member or element through
  // key()/element(), which set what the closing brackets need.
  void string(std::string_view text);  // escaped, the same in both forms
  void null() { out_.append("null"); }
  void boolean(bool value) { out_.append(value ? "true" : "false"); }
  void unsigned_integer(std::uint64_t value);
  void signed_integer(std::int64_t value);
  void float32(float value);
  void float64(double value);
  void uuid(const Uuid& value);

  // Objects: the member count tells whether the object is known to be empty ("{}" at once).
  ObjectWriteState begin_object(std::size_t member_count);
  // Separator, line break and indentation, the key and the colon; the value follows.
  void key(ObjectWriteState& state, std::string_view key);
  // The same for a declared member name, which holds nothing that needs escaping.
  void plain_key(ObjectWriteState& state, std::string_view key);
  void end_object(ObjectWriteState state);

  // Arrays: "[]" at once when empty; else element() before each element, then end_array().
  void begin_array(bool empty);
  void element(bool first);
  void end_array();
  // Marks that a member value or element was written (indented closing brackets need it).
  void value_done() { value_written_ = true; }

 private:
  void newline_indent();

  std::string out_;
  Style style_;
  std::uint32_t depth_ = 0;
  bool value_written_ = false;
};

}  // namespace korvo::protocol
