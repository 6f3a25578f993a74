#pragma once

#include <vector>

#include "korvo/manifest/toml.hpp"

namespace korvo::manifest::detail {

// A list takes an array (or array of tables) and reads its elements in order; the first element
// that fails ends the read, positioned at that element unless something inside it already is.
template <class T, class ReadElement>
TomlResult<std::vector<T>> read_list(TomlValue&& value, ReadElement read_element) {
  if (!value.is_array()) {
    return std::unexpected(toml_error_invalid_type(toml_found_kind(value), "a sequence").at(value.span));
  }
  std::vector<T> out;
  out.reserve(value.elements.size());
  for (TomlValue& element : value.elements) {
    auto span = element.span;
    auto item = read_element(std::move(element));
    if (!item) return std::unexpected(std::move(item.error().at(span)));
    out.push_back(std::move(*item));
  }
  return out;
}

}  // namespace korvo::manifest::detail
