#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvo::manifest {

// A byte range of the document text: first byte and the byte after the last.
struct TomlSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const TomlSpan&, const TomlSpan&) = default;
};

// The one error of every step that reads a TOML document. Readers create it with the message
// only; the innermost value that has a position gives it one on the way out, and the outermost
// read attaches the document text so that the report can show the line.
struct TomlReadError {
  std::string message;
  std::optional<TomlSpan> position;
  std::optional<std::string> source_text;

  // Fills in the position only when none is set yet, so the innermost one wins.
  TomlReadError& at(std::optional<TomlSpan> span) {
    if (!position) position = span;
    return *this;
  }

  // The text users read: the five-line report with gutter and carets when a position and the
  // source are known, else the message; it always ends with a line feed.
  std::string report() const;
};

template <class T>
using TomlResult = std::expected<T, TomlReadError>;
using TomlStatus = std::expected<void, TomlReadError>;

struct TomlValue;

// What a refused value was, as the messages say it: `string "x"`, integer `5`, map, sequence...
std::string toml_found_kind(const TomlValue& value);

// `a`; `a` or `b`; one of `a`, `b`, `c`.
std::string toml_expected_names(std::span<const std::string_view> names);

TomlReadError toml_error_invalid_type(std::string_view found, std::string_view expected);
TomlReadError toml_error_invalid_value(std::string_view found, std::string_view expected);
TomlReadError toml_error_invalid_length(std::size_t length, std::string_view expected);
TomlReadError toml_error_missing_field(std::string_view key);
TomlReadError toml_error_unknown_field(std::string_view key, std::span<const std::string_view> fields);
TomlReadError toml_error_duplicate_field(std::string_view key);
TomlReadError toml_error_unknown_variant(std::string_view text,
                                         std::span<const std::string_view> variants);

}  // namespace korvo::manifest
