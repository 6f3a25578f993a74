#pragma once

// Reading a record from a TOML value, written once for every record of the manifest: each
// record only declares its fields in order (key, presence, reader) and its texts.

#include <array>
#include <bitset>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "korvo/manifest/toml.hpp"
#include "korvo/manifest/toml_values.hpp"
#include "korvo/support/error.hpp"

namespace korvo::manifest::detail {

template <class R>
struct Field {
  std::string_view key;
  bool required;
  // May be left out at the end of the positional form (absent, or an empty list).
  bool positional_default;
  TomlStatus (*read)(R&, TomlValue&&);
};

// Reads a value with `Reader` into `Member`.
template <auto Member, auto Reader, class R>
TomlStatus read_member(R& record, TomlValue&& value) {
  auto read = Reader(std::move(value));
  if (!read) return std::unexpected(std::move(read.error()));
  record.*Member = std::move(*read);
  return {};
}

template <class R, auto Member, auto Reader>
constexpr Field<R> required(std::string_view key) {
  return {key, true, false, &read_member<Member, Reader, R>};
}
// Optional in a table; required in the positional form.
template <class R, auto Member, auto Reader>
constexpr Field<R> optional(std::string_view key) {
  return {key, false, false, &read_member<Member, Reader, R>};
}
// Optional in both forms.
template <class R, auto Member, auto Reader>
constexpr Field<R> defaulted(std::string_view key) {
  return {key, false, true, &read_member<Member, Reader, R>};
}

template <class R, std::size_t N>
struct Record {
  std::string_view description;  // "struct CapsulePolicy"
  std::string_view positional;   // "struct CapsulePolicy with 13 elements"
  bool refuse_unknown;
  std::array<Field<R>, N> fields;

  std::vector<std::string_view> keys() const {
    std::vector<std::string_view> out;
    for (const Field<R>& f : fields) out.push_back(f.key);
    return out;
  }
};

template <class R, std::size_t N>
TomlResult<R> record_from_table(const Record<R, N>& record, TomlValue&& table) {
  static_assert(N <= 32);
  R out{};
  std::bitset<32> seen;
  for (TomlEntry& entry : table.entries) {
    std::size_t i = 0;
    while (i < N && record.fields[i].key != entry.key) ++i;
    if (i == N) {
      if (record.refuse_unknown) {
        auto keys = record.keys();
        return std::unexpected(toml_error_unknown_field(entry.key, keys).at(entry.key_span));
      }
      toml_skip_value(std::move(entry.value));
      continue;
    }
    if (seen[i]) return std::unexpected(toml_error_duplicate_field(entry.key).at(entry.key_span));
    seen[i] = true;
    auto where = entry.value.span ? entry.value.span : entry.key_span;
    auto status = record.fields[i].read(out, std::move(entry.value));
    if (!status) return std::unexpected(std::move(status.error().at(where)));
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (record.fields[i].required && !seen[i]) {
      return std::unexpected(toml_error_missing_field(record.fields[i].key));
    }
  }
  return out;
}

template <class R, std::size_t N>
TomlResult<R> record_from_array(const Record<R, N>& record, TomlValue&& array) {
  R out{};
  for (std::size_t i = 0; i < N; ++i) {
    if (i >= array.elements.size()) {
      if (record.fields[i].positional_default) continue;
      return std::unexpected(toml_error_invalid_length(i, record.positional).at(array.span));
    }
    TomlValue& element = array.elements[i];
    auto where = element.span;
    auto status = record.fields[i].read(out, std::move(element));
    if (!status) return std::unexpected(std::move(status.error().at(where)));
  }
  return out;
}

// A date-time where a record is expected reads as a table with this one key, which no record
// has: the records that refuse unknown keys name it, the others miss their first field.
template <class R, std::size_t N>
TomlResult<R> record_from_datetime(const Record<R, N>& record, TomlValue&& datetime) {
  TomlValue table;
  TomlValue text;
  text.kind = TomlKind::String;
  text.text = std::move(datetime.text);
  table.entries.push_back(TomlEntry{"$__toml_private_datetime", std::nullopt, std::move(text)});
  return record_from_table(record, std::move(table));
}

template <class R, std::size_t N>
TomlResult<R> record_from_toml(const Record<R, N>& record, TomlValue&& value) {
  auto span = value.span;
  TomlResult<R> out;
  if (value.is_table()) {
    out = record_from_table(record, std::move(value));
  } else if (value.is_array()) {
    out = record_from_array(record, std::move(value));
  } else if (value.kind == TomlKind::Datetime) {
    out = record_from_datetime(record, std::move(value));
  } else {
    out = std::unexpected(toml_error_invalid_type(toml_found_kind(value), record.description));
  }
  if (!out) out.error().at(span);
  return out;
}

// Enumerations: the variant's index in `names` is its value.
template <class E>
TomlResult<E> as_enum(TomlResult<std::size_t>&& index) {
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<E>(*index);
}
template <class E>
TomlResult<E> enum_from_text(std::string_view text, std::span<const std::string_view> names) {
  return as_enum<E>(toml_variant_from_text(text, names));
}
template <class E>
TomlResult<E> read_enum(TomlValue&& value, std::span<const std::string_view> names) {
  return as_enum<E>(toml_read_variant(std::move(value), names));
}

// Parses a whole document and reads its root; any fault becomes the report as the error text.
template <class R, class FromToml>
Result<R> read_document(std::string_view text, FromToml from_toml) {
  auto root = toml_parse(text);
  if (!root) return std::unexpected(Error::report(ErrorKind::InvalidData, root.error().report()));
  auto record = from_toml(std::move(*root));
  if (!record) {
    record.error().source_text = std::string(text);
    return std::unexpected(Error::report(ErrorKind::InvalidData, record.error().report()));
  }
  return std::move(*record);
}

}  // namespace korvo::manifest::detail
