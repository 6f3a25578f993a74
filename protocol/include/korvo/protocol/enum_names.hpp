#pragma once

// Enum values by their wire names, outside JSON: the command-line arguments that name a value
// ("host", "force-x86_64") and the reports that print one. The JSON readers match with the same
// functions, so a name means the same thing everywhere.

#include <cstddef>
#include <string_view>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/json_error.hpp"
#include "korvo/protocol/name_table.hpp"

namespace korvo::protocol {

// The declaration-order index of the variant of enum E named `name`: the catch-all for an unknown
// name where E has one, else the unknown-variant error listing the names (unplaced).
template <class E>
JsonResult<std::size_t> variant_index_from_name(std::string_view name) {
  static constexpr auto names = matched_wire_names<E>();
  static constexpr NameTable<names.size()> table{names};
  constexpr std::size_t catch_all = catch_all_index<E>();
  std::size_t k = table.find(name);
  // Indices of `names` skip the catch-all; map back to declaration order.
  if (k != table.not_found) return k >= catch_all ? k + 1 : k;
  if constexpr (catch_all < variant_count<E>) return catch_all;
  return json_fail(json_error_unknown_variant(name, names));
}

template <DescribedUnitEnum E>
JsonResult<E> enum_from_wire_name(std::string_view name) {
  auto index = variant_index_from_name<E>(name);
  if (!index) return json_fail(std::move(index.error()));
  return static_cast<E>(*index);
}

// The name a value is written under; empty for a value outside the declared variants.
template <DescribedUnitEnum E>
constexpr std::string_view enum_wire_name(E value) {
  const auto index = static_cast<std::size_t>(value);
  return index < variant_count<E> ? Describe<E>::variants[index].wire : std::string_view{};
}

}  // namespace korvo::protocol
