#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/json_error.hpp"

namespace korvo::protocol {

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
  int peek() const { return pos_ < doc_.size() ? static_cast<unsigned char>(doc_[pos_]) : -1; }
  void advance() { ++pos_; }
  void skip_whitespace() {
    while (pos_ < doc_.size()) {
      char c = doc_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
      ++pos_;
    }
  }
  // skip_whitespace() then peek().
  int peek_token() {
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

 private:
  struct Position {
    std::size_t line;
    std::size_t column;
  };
  Position position_of(std::size_t index) const;
  JsonResult<std::string_view> parse_string_slow(std::size_t start, std::size_t run_end);
  JsonStatus parse_escape(std::string& out);
  JsonStatus skip_string();

  std::string_view doc_;
  std::size_t pos_ = 0;
  std::uint8_t depth_ = initial_depth;
  std::string scratch_;
  std::vector<char> skip_stack_;
};

}  // namespace korvo::protocol
