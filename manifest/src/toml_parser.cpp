// The project's own TOML 1.0 reader. It exists because the manifest's readers need what no
// packaged reader gives together: byte spans on every key and value, entries in document order,
// and faults worded and positioned the way the error report shows them.
//
// The document is built as a tree of arena nodes (stable addresses, a key index per table) so
// that headers and dotted keys can find and extend tables cheaply, then moved into TomlValue.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "korvo/manifest/toml.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::manifest {
namespace {

struct Node {
  TomlKind kind = TomlKind::Table;
  std::optional<TomlSpan> span;
  std::string key;
  std::optional<TomlSpan> key_span;
  Node* parent = nullptr;
  std::size_t depth = 0;

  std::string text;
  std::int64_t integer = 0;
  double floating = 0;
  bool boolean = false;
  TomlDatetimeKind datetime_kind = TomlDatetimeKind::Offset;

  std::vector<Node*> children;  // entries of a table, elements of an array
  std::unordered_map<std::string_view, Node*> index;

  bool header_defined = false;  // named by its own [header] (or one [[header]] element)
  bool dotted_defined = false;  // made or entered by a dotted key
  bool closed = false;          // an inline table or a static array: never extended
};

struct KeyPart {
  std::string name;
  TomlSpan span;
};

bool is_bare_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}
// Control characters that no string or comment may hold; a tab is allowed everywhere.
bool is_forbidden_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

std::string_view kind_name(const Node& n) {
  switch (n.kind) {
    case TomlKind::String: return "string";
    case TomlKind::Integer: return "integer";
    case TomlKind::Float: return "float";
    case TomlKind::Boolean: return "boolean";
    case TomlKind::Datetime: return "datetime";
    case TomlKind::Array: return "array";
    case TomlKind::ArrayOfTables: return "array of tables";
    case TomlKind::InlineTable: return "inline table";
    case TomlKind::Table: return "table";
  }
  return "value";
}

std::string join_parts(const std::vector<KeyPart>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out.push_back('.');
    out += parts[i].name;
  }
  return out;
}

class Parser {
 public:
  explicit Parser(std::string_view src) : src_(src) {}

  TomlResult<TomlValue> run() {
    if (src_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    root_ = make(TomlKind::Table, nullptr);
    root_->span = TomlSpan{0, 0};
    root_->header_defined = true;
    current_ = root_;
    if (!document()) {
      error_->source_text = std::string(src_);
      return std::unexpected(std::move(*error_));
    }
    return convert(*root_);
  }

 private:
  // ---- positions and faults

  bool eof() const { return pos_ >= src_.size(); }
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0';
  }
  bool has(std::size_t ahead) const { return pos_ + ahead < src_.size(); }

  // The span of the character at `at`: all its bytes, or the empty range at the end.
  TomlSpan char_span(std::size_t at) const {
    if (at >= src_.size()) return {src_.size(), src_.size()};
    auto c = utf8_decode(src_, at);
    return {at, at + (c ? c->length : 1)};
  }

  bool fail_at(std::size_t at, std::string message) {
    error_ = TomlReadError{std::move(message), char_span(at), std::nullopt};
    return false;
  }
  bool fail(std::string message) { return fail_at(pos_, std::move(message)); }

  // ---- the tree

  Node* make(TomlKind kind, Node* parent) {
    Node& n = arena_.emplace_back();
    n.kind = kind;
    n.parent = parent;
    n.depth = parent ? parent->depth + 1 : 0;
    return &n;
  }

  // A new child for `parent` at the character `at`, or a fault past the nesting limit.
  Node* child(Node* parent, TomlKind kind, std::size_t at) {
    if (parent->depth + 1 > kTomlMaxDepth) {
      fail_at(at, "recursion limit exceeded");
      return nullptr;
    }
    Node* n = make(kind, parent);
    parent->children.push_back(n);
    return n;
  }

  Node* entry(Node* table, const KeyPart& key, TomlKind kind) {
    Node* n = child(table, kind, key.span.begin);
    if (!n) return nullptr;
    n->key = key.name;
    n->key_span = key.span;
    table->index.emplace(n->key, n);
    return n;
  }

  static Node* lookup(Node* table, std::string_view key) {
    auto it = table->index.find(key);
    return it == table->index.end() ? nullptr : it->second;
  }

  // The key path of a table for messages; the elements of arrays add nothing.
  static std::string table_path(const Node* table) {
    std::vector<const std::string*> keys;
    for (const Node* n = table; n && n->parent; n = n->parent) {
      if (n->key_span) keys.push_back(&n->key);
    }
    std::string out;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      if (!out.empty()) out.push_back('.');
      out += **it;
    }
    return out;
  }

  bool fail_duplicate(const Node* table, const KeyPart& key) {
    std::string path = table_path(table);
    if (path.empty() && table == root_) {
      return fail_at(key.span.begin, fmt::format("duplicate key `{}` in document root", key.name));
    }
    return fail_at(key.span.begin, fmt::format("duplicate key `{}` in table `{}`", key.name, path));
  }

  bool fail_extend(const std::vector<KeyPart>& parts, std::size_t index, const Node& existing,
                   std::string_view construct) {
    std::string message = fmt::format("dotted key `{}` attempted to extend non-table type ({})",
                                      join_parts(parts, parts.size()), kind_name(existing));
    if (!construct.empty()) message = fmt::format("invalid {}\n{}", construct, message);
    return fail_at(parts[index].span.begin, std::move(message));
  }

  // ---- lines

  void skip_blanks() {
    while (!eof() && (peek() == ' ' || peek() == '\t')) ++pos_;
  }

  bool newline() {
    if (peek() == '\n') {
      ++pos_;
      return true;
    }
    if (peek() == '\r' && peek(1) == '\n') {
      pos_ += 2;
      return true;
    }
    return fail("invalid newline\nexpected `\\n`\ncarriage return is only allowed before a line feed");
  }

  bool comment() {
    ++pos_;  // '#'
    while (!eof()) {
      auto c = static_cast<unsigned char>(peek());
      if (c == '\n' || (c == '\r' && peek(1) == '\n')) return true;
      if (!text_char("comment")) return false;
    }
    return true;
  }

  // One character of a comment or string body other than its terminators; appended to `out`.
  bool text_char(std::string_view construct, std::string* out = nullptr) {
    auto c = static_cast<unsigned char>(peek());
    if (c < 0x80) {
      if (is_forbidden_control(c)) {
        return fail(fmt::format("invalid {}\ncontrol characters other than tab are not allowed",
                                construct));
      }
      if (out) out->push_back(static_cast<char>(c));
      ++pos_;
      return true;
    }
    auto decoded = utf8_decode(src_, pos_);
    if (!decoded) return fail(fmt::format("invalid {}\ninvalid UTF-8", construct));
    if (out) out->append(src_.substr(pos_, decoded->length));
    pos_ += decoded->length;
    return true;
  }

  // After a key-value pair or a header: blanks, an optional comment, then the line's end.
  bool line_end(std::string_view construct) {
    skip_blanks();
    if (peek() == '#') {
      if (!comment()) return false;
    }
    if (eof()) return true;
    if (peek() == '\n' || peek() == '\r') return newline();
    return fail(fmt::format("invalid {}\nexpected newline, `#`", construct));
  }

  bool document() {
    while (true) {
      skip_blanks();
      if (eof()) return true;
      char c = peek();
      if (c == '#') {
        if (!comment()) return false;
      } else if (c == '\n' || c == '\r') {
        if (!newline()) return false;
      } else if (c == '[') {
        if (!header() || !line_end("table header")) return false;
      } else {
        if (!keyval(current_) || !line_end("key-value pair")) return false;
      }
    }
  }

  // ---- keys

  bool key(std::vector<KeyPart>& parts) {
    while (true) {
      skip_blanks();
      KeyPart part;
      std::size_t start = pos_;
      char c = peek();
      if (c == '"') {
        if (src_.substr(pos_, 3) == "\"\"\"") return fail("invalid key\nmultiline strings are not allowed as keys");
        if (!basic_string(part.name)) return false;
      } else if (c == '\'') {
        if (src_.substr(pos_, 3) == "'''") return fail("invalid key\nmultiline strings are not allowed as keys");
        if (!literal_string(part.name)) return false;
      } else if (is_bare_key_char(c) && !eof()) {
        while (!eof() && is_bare_key_char(peek())) ++pos_;
        part.name = std::string(src_.substr(start, pos_ - start));
      } else {
        return fail("invalid key\nexpected letters, digits, `_`, `-`, `\"`, `'`");
      }
      part.span = {start, pos_};
      parts.push_back(std::move(part));
      skip_blanks();
      if (peek() != '.') return true;
      ++pos_;
    }
  }

  // ---- tables

  // Steps into the table that `part` names below `table`, making an implicit one if missing.
  Node* descend(Node* table, const std::vector<KeyPart>& parts, std::size_t i, bool dotted,
                std::string_view construct) {
    const KeyPart& part = parts[i];
    Node* n = lookup(table, part.name);
    if (!n) {
      n = entry(table, part, TomlKind::Table);
      if (n && dotted) n->dotted_defined = true;
      return n;
    }
    if (n->kind == TomlKind::Table) {
      if (dotted) {
        // A dotted key may not add to a table that its own header defined.
        if (n->header_defined) {
          fail_duplicate(table, part);
          return nullptr;
        }
        n->dotted_defined = true;
      }
      return n;
    }
    if (n->kind == TomlKind::ArrayOfTables && !dotted) return n->children.back();
    fail_extend(parts, i, *n, construct);
    return nullptr;
  }

  bool header() {
    std::size_t start = pos_;
    ++pos_;
    bool array = peek() == '[';
    if (array) ++pos_;
    std::string_view construct = array ? "array of tables header" : "table header";
    std::vector<KeyPart> parts;
    if (!key(parts)) return false;
    if (peek() != ']') return fail(fmt::format("invalid {}\nexpected `.`, `]`", construct));
    ++pos_;
    if (array) {
      if (peek() != ']') return fail(fmt::format("invalid {}\nexpected `]]`", construct));
      ++pos_;
    }
    TomlSpan span{start, pos_};

    Node* table = root_;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      table = descend(table, parts, i, false, construct);
      if (!table) return false;
    }
    const KeyPart& last = parts.back();
    Node* existing = lookup(table, last.name);
    if (array) {
      Node* list = existing;
      if (!list) {
        list = entry(table, last, TomlKind::ArrayOfTables);
        if (!list) return false;
        list->span = span;
      } else if (list->kind != TomlKind::ArrayOfTables) {
        return fail_duplicate(table, last);
      }
      Node* element = child(list, TomlKind::Table, last.span.begin);
      if (!element) return false;
      element->span = span;
      element->header_defined = true;
      current_ = element;
      return true;
    }
    if (!existing) {
      existing = entry(table, last, TomlKind::Table);
      if (!existing) return false;
    } else if (existing->kind != TomlKind::Table || existing->header_defined ||
               existing->dotted_defined) {
      return fail_duplicate(table, last);
    }
    existing->span = span;
    existing->header_defined = true;
    current_ = existing;
    return true;
  }

  bool keyval(Node* table) {
    std::vector<KeyPart> parts;
    if (!key(parts)) return false;
    if (peek() != '=') return fail("invalid key-value pair\nexpected `.`, `=`");
    ++pos_;
    skip_blanks();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      table = descend(table, parts, i, true, "");
      if (!table) return false;
    }
    const KeyPart& last = parts.back();
    if (lookup(table, last.name)) return fail_duplicate(table, last);
    Node* n = entry(table, last, TomlKind::String);
    return n && value(n);
  }

  // ---- values

  // Reads one value into `n`, whose kind is set here.
  bool value(Node* n) {
    std::size_t start = pos_;
    char c = peek();
    bool ok;
    if (c == '"') {
      n->kind = TomlKind::String;
      ok = src_.substr(pos_, 3) == "\"\"\"" ? multiline_basic_string(n->text) : basic_string(n->text);
    } else if (c == '\'') {
      n->kind = TomlKind::String;
      ok = src_.substr(pos_, 3) == "'''" ? multiline_literal_string(n->text) : literal_string(n->text);
    } else if (c == '[') {
      ok = array(n);
    } else if (c == '{') {
      ok = inline_table(n);
    } else if (c == 't' || c == 'f') {
      ok = boolean(n);
    } else if (!eof() && (is_digit(c) || c == '+' || c == '-' || c == 'i' || c == 'n')) {
      ok = number_or_datetime(n);
    } else {
      return fail(
          "invalid value\nexpected string, integer, float, boolean, date-time, array, inline table");
    }
    if (ok) n->span = TomlSpan{start, pos_};
    return ok;
  }

  // Blanks, comments and line ends between the elements of an array.
  bool skip_array_space() {
    while (true) {
      skip_blanks();
      if (peek() == '#') {
        if (!comment()) return false;
      } else if (!eof() && (peek() == '\n' || peek() == '\r')) {
        if (!newline()) return false;
      } else {
        return true;
      }
    }
  }

  bool array(Node* n) {
    n->kind = TomlKind::Array;
    n->closed = true;
    ++pos_;
    while (true) {
      if (!skip_array_space()) return false;
      if (peek() == ']') break;
      Node* element = child(n, TomlKind::String, pos_);
      if (!element || !value(element) || !skip_array_space()) return false;
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ']') break;
      return fail("invalid array\nexpected `,`, `]`");
    }
    ++pos_;
    return true;
  }

  bool inline_table(Node* n) {
    n->kind = TomlKind::InlineTable;
    ++pos_;
    skip_blanks();
    if (peek() == '}') {
      ++pos_;
      n->closed = true;
      return true;
    }
    while (true) {
      if (!keyval(n)) return false;
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
        skip_blanks();
        if (peek() == '}') return fail("invalid inline table\nexpected key\ntrailing commas are not allowed");
        continue;
      }
      if (peek() == '}') break;
      return fail("invalid inline table\nexpected `,`, `}`");
    }
    ++pos_;
    n->closed = true;
    return true;
  }

  bool boolean(Node* n) {
    n->kind = TomlKind::Boolean;
    if (src_.substr(pos_, 4) == "true") {
      n->boolean = true;
      pos_ += 4;
    } else if (src_.substr(pos_, 5) == "false") {
      n->boolean = false;
      pos_ += 5;
    } else {
      return fail("invalid value\nexpected `true`, `false`");
    }
    return true;
  }

  // ---- strings

  bool escape(std::string& out, bool multiline) {
    std::size_t start = pos_;
    ++pos_;  // backslash
    char c = peek();
    switch (c) {
      case 'b': out.push_back('\b'); ++pos_; return true;
      case 'e': out.push_back('\x1B'); ++pos_; return true;  // the escape character, as TOML 1.1 has it
      case 't': out.push_back('\t'); ++pos_; return true;
      case 'n': out.push_back('\n'); ++pos_; return true;
      case 'f': out.push_back('\f'); ++pos_; return true;
      case 'r': out.push_back('\r'); ++pos_; return true;
      case '"': out.push_back('"'); ++pos_; return true;
      case '\\': out.push_back('\\'); ++pos_; return true;
      case 'u':
      case 'U': {
        std::size_t digits = c == 'u' ? 4 : 8;
        ++pos_;
        char32_t cp = 0;
        for (std::size_t i = 0; i < digits; ++i) {
          if (!is_hex(peek()) || eof()) {
            return fail(fmt::format("invalid unicode escape\nexpected {} hexadecimal digits", digits));
          }
          cp = cp << 4 | static_cast<char32_t>(hex_value(peek()));
          ++pos_;
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
          return fail_at(start, "invalid unicode escape\nexpected a Unicode scalar value");
        }
        utf8_append(out, cp);
        return true;
      }
      default:
        break;
    }
    if (multiline && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      // A backslash that ends a line takes the line end and all blank space after it.
      skip_blanks();
      if (peek() == '\n' || peek() == '\r') {
        while (true) {
          skip_blanks();
          if (peek() == '\n' || peek() == '\r') {
            if (!newline()) return false;
          } else {
            return true;
          }
        }
      }
    }
    return fail_at(start,
                   "invalid escape sequence\nexpected `b`, `e`, `f`, `n`, `r`, `t`, `u`, `U`, `\\`, `\"`");
  }

  bool basic_string(std::string& out) {
    ++pos_;
    while (true) {
      if (eof() || peek() == '\n' || peek() == '\r') return fail("invalid basic string\nexpected `\"`");
      char c = peek();
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        if (!escape(out, false)) return false;
      } else if (!text_char("basic string", &out)) {
        return false;
      }
    }
  }

  bool literal_string(std::string& out) {
    ++pos_;
    while (true) {
      if (eof() || peek() == '\n' || peek() == '\r') return fail("invalid literal string\nexpected `'`");
      if (peek() == '\'') {
        ++pos_;
        return true;
      }
      if (!text_char("literal string", &out)) return false;
    }
  }

  // The body of a multi-line string up to its closing quotes; up to two quote characters may
  // stand right before the closing three and belong to the text.
  bool multiline_body(std::string& out, char quote, bool escapes, std::string_view construct) {
    pos_ += 3;
    if (peek() == '\n') {
      ++pos_;
    } else if (peek() == '\r' && peek(1) == '\n') {
      pos_ += 2;
    }
    while (true) {
      if (eof()) return fail(fmt::format("invalid {}\nexpected `{}{}{}`", construct, quote, quote, quote));
      char c = peek();
      if (c == quote) {
        std::size_t run = 0;
        while (run < 5 && peek(run) == quote && has(run)) ++run;
        if (run >= 3) {
          out.append(run - 3, quote);
          pos_ += run;
          return true;
        }
        out.append(run, quote);
        pos_ += run;
      } else if (c == '\\' && escapes) {
        if (!escape(out, true)) return false;
      } else if (c == '\n') {
        out.push_back('\n');
        ++pos_;
      } else if (c == '\r') {
        if (!newline()) return false;
        out.push_back('\n');
      } else if (!text_char(construct, &out)) {
        return false;
      }
    }
  }

  bool multiline_basic_string(std::string& out) {
    return multiline_body(out, '"', true, "multiline basic string");
  }
  bool multiline_literal_string(std::string& out) {
    return multiline_body(out, '\'', false, "multiline literal string");
  }

  // ---- numbers and date-times

  // `count` digits exactly at pos_, as a number.
  bool fixed_digits(std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (!is_digit(peek()) || eof()) return fail("invalid date-time\nexpected digit");
      out = out * 10 + (peek() - '0');
      ++pos_;
    }
    return true;
  }
  bool expect_char(char c, std::string_view shown) {
    if (peek() != c || eof()) return fail(fmt::format("invalid date-time\nexpected `{}`", shown));
    ++pos_;
    return true;
  }

  bool time_part(std::size_t start) {
    int hour, minute, second;
    if (!fixed_digits(2, hour) || !expect_char(':', ":") || !fixed_digits(2, minute) ||
        !expect_char(':', ":") || !fixed_digits(2, second)) {
      return false;
    }
    if (hour > 23 || minute > 59 || second > 60) {
      return fail_at(start, "invalid date-time\nvalue is out of range");
    }
    if (peek() == '.') {
      ++pos_;
      if (!is_digit(peek()) || eof()) return fail("invalid date-time\nexpected digit");
      while (!eof() && is_digit(peek())) ++pos_;
    }
    return true;
  }

  bool datetime(Node* n, bool starts_with_date) {
    std::size_t start = pos_;
    n->kind = TomlKind::Datetime;
    std::string text;
    bool has_time = !starts_with_date;
    if (starts_with_date) {
      int year, month, day;
      if (!fixed_digits(4, year) || !expect_char('-', "-") || !fixed_digits(2, month) ||
          !expect_char('-', "-") || !fixed_digits(2, day)) {
        return false;
      }
      static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] ||
          (month == 2 && day == 29 && !leap)) {
        return fail_at(start, "invalid date-time\nvalue is out of range");
      }
      text = std::string(src_.substr(start, pos_ - start));
      char sep = peek();
      if (sep == 'T' || sep == 't' || (sep == ' ' && is_digit(peek(1)) && has(1))) {
        ++pos_;
        text.push_back('T');
        has_time = true;
      }
    }
    if (has_time) {
      std::size_t time_start = pos_;
      if (!time_part(time_start)) return false;
      text.append(src_.substr(time_start, pos_ - time_start));
    }
    if (!starts_with_date) {
      n->datetime_kind = TomlDatetimeKind::LocalTime;
    } else if (!has_time) {
      n->datetime_kind = TomlDatetimeKind::LocalDate;
    } else if (peek() == 'Z' || peek() == 'z') {
      ++pos_;
      text.push_back('Z');
      n->datetime_kind = TomlDatetimeKind::Offset;
    } else if (peek() == '+' || peek() == '-') {
      std::size_t offset_start = pos_;
      ++pos_;
      int hours, minutes;
      if (!fixed_digits(2, hours) || !expect_char(':', ":") || !fixed_digits(2, minutes)) return false;
      if (hours > 23 || minutes > 59) {
        return fail_at(offset_start, "invalid date-time\nvalue is out of range");
      }
      text.append(src_.substr(offset_start, pos_ - offset_start));
      n->datetime_kind = TomlDatetimeKind::Offset;
    } else {
      n->datetime_kind = TomlDatetimeKind::LocalDateTime;
    }
    n->text = std::move(text);
    return true;
  }

  // Digits with single underscores between them, from pos_ within [pos_, end); the digits are
  // appended to `out`. Stops at the first character that is not a digit or underscore.
  bool digits(std::size_t end, bool (*is_valid)(char), std::string& out, std::string_view construct) {
    if (pos_ >= end || !is_valid(src_[pos_])) return fail(fmt::format("invalid {}\nexpected digit", construct));
    while (pos_ < end) {
      char c = src_[pos_];
      if (is_valid(c)) {
        out.push_back(c);
        ++pos_;
      } else if (c == '_') {
        if (pos_ + 1 >= end || !is_valid(src_[pos_ + 1])) {
          return fail(fmt::format("invalid {}\nexpected digit\nunderscores must stand between digits", construct));
        }
        ++pos_;
      } else {
        break;
      }
    }
    return true;
  }

  bool number_or_datetime(Node* n) {
    std::size_t start = pos_;
    // A date begins with four digits and "-", a time with two digits and ":".
    std::size_t run = 0;
    while (has(run) && is_digit(peek(run))) ++run;
    if (run == 4 && peek(4) == '-' && has(4)) return datetime(n, true);
    if (run == 2 && peek(2) == ':' && has(2)) return datetime(n, false);

    std::size_t end = start;
    while (end < src_.size()) {
      char c = src_[end];
      if (!(is_bare_key_char(c) || c == '+' || c == '.')) break;
      ++end;
    }
    std::string_view token = src_.substr(start, end - start);
    bool negative = false;
    std::size_t body = start;
    if (token[0] == '+' || token[0] == '-') {
      negative = token[0] == '-';
      ++body;
    }
    std::string_view word = src_.substr(body, end - body);
    if (word == "inf" || word == "nan") {
      n->kind = TomlKind::Float;
      n->floating = word == "inf" ? std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::quiet_NaN();
      if (negative) n->floating = -n->floating;
      pos_ = end;
      return true;
    }
    if (word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'o' || word[1] == 'b')) {
      if (body != start) return fail_at(start, "invalid integer\nsigns are not allowed on prefixed integers");
      return prefixed_integer(n, end, word[1]);
    }

    pos_ = body;
    std::string plain;
    if (negative) plain.push_back('-');
    std::size_t int_start = pos_;
    if (!digits(end, is_digit, plain, "number")) return false;
    std::size_t int_digits = plain.size() - (negative ? 1 : 0);
    if (src_[int_start] == '0' && int_digits > 1) {
      return fail_at(int_start, "invalid number\nleading zeros are not allowed");
    }
    bool is_float = false;
    long long exponent = 0;
    std::size_t leading_fraction_zeros = 0;
    if (pos_ < end && src_[pos_] == '.') {
      is_float = true;
      plain.push_back('.');
      ++pos_;
      std::size_t before = plain.size();
      if (!digits(end, is_digit, plain, "float")) return false;
      while (before + leading_fraction_zeros < plain.size() && plain[before + leading_fraction_zeros] == '0') {
        ++leading_fraction_zeros;
      }
    }
    if (pos_ < end && (src_[pos_] == 'e' || src_[pos_] == 'E')) {
      is_float = true;
      plain.push_back('e');
      ++pos_;
      bool exp_negative = false;
      if (pos_ < end && (src_[pos_] == '+' || src_[pos_] == '-')) {
        exp_negative = src_[pos_] == '-';
        plain.push_back(src_[pos_]);
        ++pos_;
      }
      std::size_t before = plain.size();
      if (!digits(end, is_digit, plain, "float")) return false;
      for (std::size_t i = before; i < plain.size(); ++i) {
        if (exponent < 100000) exponent = exponent * 10 + (plain[i] - '0');
      }
      if (exp_negative) exponent = -exponent;
    }
    if (pos_ < end) return fail(is_float ? "invalid float\nexpected digit" : "invalid integer\nexpected digit");

    if (!is_float) {
      n->kind = TomlKind::Integer;
      auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), n->integer);
      if (ec != std::errc()) return fail_at(start, "invalid integer\nvalue is out of range");
      return true;
    }
    n->kind = TomlKind::Float;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), n->floating);
    if (ec == std::errc::result_out_of_range) {
      // Too small a value is zero; too large a one has no binary64 form.
      bool int_zero = src_[int_start] == '0';
      long long magnitude =
          (int_zero ? -static_cast<long long>(leading_fraction_zeros) : static_cast<long long>(int_digits)) + exponent;
      if (magnitude > 0) return fail_at(start, "invalid float\nvalue is out of range");
      n->floating = negative ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
      return fail_at(start, "invalid float");
    }
    return true;
  }

  bool prefixed_integer(Node* n, std::size_t end, char prefix) {
    pos_ += 2;
    int base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : 2;
    bool (*valid)(char) = prefix == 'x' ? is_hex
                          : prefix == 'o' ? +[](char c) { return c >= '0' && c <= '7'; }
                                          : +[](char c) { return c == '0' || c == '1'; };
    std::size_t start = pos_ - 2;
    std::string plain;
    if (!digits(end, valid, plain, "integer")) return false;
    if (pos_ < end) return fail("invalid integer\nexpected digit");
    n->kind = TomlKind::Integer;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), n->integer, base);
    if (ec != std::errc()) return fail_at(start, "invalid integer\nvalue is out of range");
    return true;
  }

  // ---- the result

  TomlValue convert(Node& n) {
    TomlValue v;
    v.kind = n.kind;
    v.span = n.span;
    v.text = std::move(n.text);
    v.integer = n.integer;
    v.floating = n.floating;
    v.boolean = n.boolean;
    v.datetime_kind = n.datetime_kind;
    if (v.is_table()) {
      v.entries.reserve(n.children.size());
      for (Node* c : n.children) {
        v.entries.push_back(TomlEntry{std::move(c->key), c->key_span, convert(*c)});
      }
    } else if (v.is_array()) {
      v.elements.reserve(n.children.size());
      for (Node* c : n.children) v.elements.push_back(convert(*c));
    }
    return v;
  }

  std::string_view src_;
  std::size_t pos_ = 0;
  std::deque<Node> arena_;
  Node* root_ = nullptr;
  Node* current_ = nullptr;
  std::optional<TomlReadError> error_;
};

}  // namespace

TomlResult<TomlValue> toml_parse(std::string_view text) { return Parser(text).run(); }

}  // namespace korvo::manifest
