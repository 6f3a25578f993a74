#include "korvo/manifest/toml_values.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "list_reader.hpp"

namespace korvo::manifest {
namespace {

std::unexpected<TomlReadError> refuse(const TomlValue& value, std::string_view expected) {
  return std::unexpected(toml_error_invalid_type(toml_found_kind(value), expected).at(value.span));
}

std::unexpected<TomlReadError> refuse_message(std::optional<TomlSpan> span, std::string message) {
  return std::unexpected(TomlReadError{std::move(message), span, std::nullopt});
}

template <class T>
TomlResult<T> read_unsigned(TomlValue&& value, std::string_view name) {
  if (value.kind != TomlKind::Integer) return refuse(value, name);
  if (value.integer < 0 ||
      static_cast<std::uint64_t>(value.integer) > std::numeric_limits<T>::max()) {
    return std::unexpected(
        toml_error_invalid_value(toml_found_kind(value), name).at(value.span));
  }
  return static_cast<T>(value.integer);
}

std::string_view scalar_name(TomlKind kind) {
  switch (kind) {
    case TomlKind::String: return "string";
    case TomlKind::Integer: return "integer";
    case TomlKind::Float: return "float";
    case TomlKind::Boolean: return "boolean";
    default: return "datetime";
  }
}

}  // namespace

TomlResult<std::string> toml_read_text(TomlValue&& value) {
  if (value.kind != TomlKind::String) return refuse(value, "a string");
  // Every text of a manifest ends up as a path, an argument or an environment value, where a NUL
  // would cut it short unseen.
  if (value.text.find('\0') != std::string::npos) {
    return std::unexpected(toml_error_invalid_value(toml_found_kind(value), "a string without NUL characters").at(value.span));
  }
  return std::move(value.text);
}

TomlResult<std::string> toml_read_optional_text(TomlValue&& value) {
  return toml_read_text(std::move(value));
}

TomlResult<bool> toml_read_bool(TomlValue&& value) {
  if (value.kind != TomlKind::Boolean) return refuse(value, "a boolean");
  return value.boolean;
}

TomlResult<std::uint16_t> toml_read_u16(TomlValue&& value) {
  return read_unsigned<std::uint16_t>(std::move(value), "u16");
}
TomlResult<std::uint32_t> toml_read_u32(TomlValue&& value) {
  return read_unsigned<std::uint32_t>(std::move(value), "u32");
}
TomlResult<std::uint64_t> toml_read_u64(TomlValue&& value) {
  return read_unsigned<std::uint64_t>(std::move(value), "u64");
}

TomlResult<std::vector<std::string>> toml_read_text_list(TomlValue&& value) {
  return detail::read_list<std::string>(std::move(value), toml_read_text);
}

TomlResult<EnvEntry> toml_read_env_pair(TomlValue&& value) {
  static constexpr std::string_view kTuple = "a tuple of size 2";
  if (!value.is_array()) return refuse(value, kTuple);
  if (value.elements.size() < 2) {
    return std::unexpected(toml_error_invalid_length(value.elements.size(), kTuple).at(value.span));
  }
  EnvEntry entry;
  for (std::size_t i = 0; i < 2; ++i) {
    TomlValue& element = value.elements[i];
    auto span = element.span;
    auto text = toml_read_text(std::move(element));
    if (!text) return std::unexpected(std::move(text.error().at(span)));
    (i == 0 ? entry.name : entry.value) = std::move(*text);
  }
  return entry;
}

TomlResult<EnvList> toml_read_env_list(TomlValue&& value) {
  return detail::read_list<EnvEntry>(std::move(value), toml_read_env_pair);
}

void toml_skip_value(TomlValue&& value) {
  // Nesting is bounded by the parser, so letting the value go is the whole walk.
  TomlValue discarded = std::move(value);
}

TomlResult<std::size_t> toml_variant_from_text(std::string_view text,
                                               std::span<const std::string_view> names) {
  auto it = std::find(names.begin(), names.end(), text);
  if (it == names.end()) return std::unexpected(toml_error_unknown_variant(text, names));
  return static_cast<std::size_t>(it - names.begin());
}

TomlResult<std::size_t> toml_read_variant(TomlValue&& value, std::span<const std::string_view> names) {
  if (value.kind == TomlKind::String) {
    auto index = toml_variant_from_text(value.text, names);
    if (!index) index.error().at(value.span);
    return index;
  }
  if (!value.is_table()) return refuse_message(value.span, "wanted string or table");
  if (value.entries.empty()) {
    return refuse_message(value.span, "wanted exactly 1 element, found 0 elements");
  }
  if (value.entries.size() > 1) {
    return refuse_message(value.span, "wanted exactly 1 element, more than 1 element");
  }
  TomlEntry& entry = value.entries.front();
  auto index = toml_variant_from_text(entry.key, names);
  if (!index) {
    index.error().at(entry.key_span).at(value.span);
    return index;
  }
  const TomlValue& unit = entry.value;
  auto where = unit.span ? unit.span : entry.key_span;
  if (unit.is_table()) {
    if (!unit.entries.empty()) return refuse_message(where, "expected empty table");
  } else if (unit.is_array()) {
    if (!unit.elements.empty()) return refuse_message(where, "expected empty array");
  } else {
    return refuse_message(where, fmt::format("expected table, found {}", scalar_name(unit.kind)));
  }
  return index;
}

}  // namespace korvo::manifest
