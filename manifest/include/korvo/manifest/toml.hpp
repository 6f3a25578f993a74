#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/manifest/toml_error.hpp"

namespace korvo::manifest {

// A table and an inline table read alike, and so do an array and an array of tables; the kinds
// are kept apart only for the messages and for what the document may still add to them.
enum class TomlKind : std::uint8_t {
  String,
  Integer,
  Float,
  Boolean,
  Datetime,
  Array,
  InlineTable,
  Table,
  ArrayOfTables,
};

enum class TomlDatetimeKind : std::uint8_t { Offset, LocalDateTime, LocalDate, LocalTime };

struct TomlEntry;

struct TomlValue {
  TomlKind kind = TomlKind::Table;
  // Where the value is written; tables made implicitly by a header or a dotted key have none.
  std::optional<TomlSpan> span;
  // A string's value, or a date-time's text ("T" and "Z" upper case, a blank separator as "T").
  std::string text;
  std::int64_t integer = 0;
  double floating = 0;
  bool boolean = false;
  TomlDatetimeKind datetime_kind = TomlDatetimeKind::Offset;
  std::vector<TomlValue> elements;  // arrays, in order
  std::vector<TomlEntry> entries;   // tables, in document order

  bool is_table() const { return kind == TomlKind::Table || kind == TomlKind::InlineTable; }
  bool is_array() const { return kind == TomlKind::Array || kind == TomlKind::ArrayOfTables; }
};

struct TomlEntry {
  std::string key;
  std::optional<TomlSpan> key_span;
  TomlValue value;
};

// Nesting deeper than this is refused with "recursion limit exceeded", so that no document can
// exhaust the stack of the reader, of the record readers or of a value's destructor.
inline constexpr std::size_t kTomlMaxDepth = 127;

// Parses a whole TOML 1.0 document into its root table (whose span is the empty range at the
// start of the text). A leading byte-order mark is passed over but still counts for positions.
// Every fault carries its position and the source text.
TomlResult<TomlValue> toml_parse(std::string_view text);

}  // namespace korvo::manifest
