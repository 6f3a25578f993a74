#pragma once

// One JSON value held in memory, for the kind-tagged enums of the input profile, whose variant
// is known only once the whole object has been seen.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "korvo/protocol/json_reader.hpp"

namespace korvo::protocol {

struct BufferedEntry;

struct BufferedValue {
  using Sequence = std::vector<BufferedValue>;
  // Members in document order; a repeated key stays repeated. Keys are texts.
  using Map = std::vector<BufferedEntry>;
  // null; boolean; unsigned integer; negative integer; float (fractions, exponents, "-0",
  // integers beyond the 64-bit ranges); text borrowed from the document (no escapes); decoded
  // text; sequence; map.
  using Storage = std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string_view, std::string,
                               Sequence, Map>;
  Storage v;

  bool is_null() const { return std::holds_alternative<std::monostate>(v); }
  bool is_text() const { return std::holds_alternative<std::string_view>(v) || std::holds_alternative<std::string>(v); }
  // The text of a borrowed or owned text node (empty for other nodes).
  std::string_view text() const;
  // Moves an owned text out, copies a borrowed one.
  std::string take_text();
  Sequence* sequence() { return std::get_if<Sequence>(&v); }
  Map* map() { return std::get_if<Map>(&v); }
};

struct BufferedEntry {
  BufferedValue key;
  BufferedValue value;
};

// Reads one whole value where the reader stands; its arrays and objects take the nesting budget.
JsonResult<BufferedValue> buffer_json_value(JsonReader& reader);

// How an invalid-type or invalid-value error names the node: "integer `3`", "string \"x\"", "map".
std::string describe_buffered(const BufferedValue& value);
// "invalid type: <description>, expected <expected>", unplaced.
JsonError content_invalid_type(const BufferedValue& value, std::string_view expected);

// A kind-tagged value split into its variant and the rest of its members (a map) or elements
// (a sequence).
struct TaggedContent {
  std::size_t variant = 0;
  BufferedValue body;
};

// Matches a tag text to a variant index, or gives the unknown-variant error (unplaced).
using TagMatcher = JsonResult<std::size_t> (*)(std::string_view tag);

// From the text, the reader just after "{" or "[" (the caller took the budget and runs the
// closing check). The tag must be a string there.
JsonResult<TaggedContent> buffer_tagged_object(JsonReader& reader, std::string_view tag_key, TagMatcher match);
JsonResult<TaggedContent> buffer_tagged_array(JsonReader& reader, std::string_view tag_key, TagMatcher match);
// From a buffered value nested in another tagged value: the tag may also be a variant index
// below `variant_count`. Errors are unplaced.
JsonResult<TaggedContent> split_tagged_content(BufferedValue value, std::string_view tag_key,
                                               std::string_view expecting, std::size_t variant_count,
                                               TagMatcher match);

// The body of a variant without members: a map is accepted whatever it holds, a sequence must
// be empty ("invalid length {}, expected 0 elements in sequence").
JsonStatus content_read_unit_variant_body(BufferedValue body);

}  // namespace korvo::protocol
