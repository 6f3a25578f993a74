#pragma once

// Where a value holds a float that JSON cannot carry. The writers put null for NaN and the
// infinities (which the readers can produce: 1e39 reads as an infinite f32), and null reads back
// as no number, so a document holding one must not be written where it is to be read again.

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol {

// The first non-finite float in declaration order, as its member path ("layers[0].radius") and
// its value ("NaN", "inf", "-inf").
struct NonFiniteNumber {
  std::string path;
  std::string value;
  friend bool operator==(const NonFiniteNumber&, const NonFiniteNumber&) = default;
};

template <class T>
std::optional<NonFiniteNumber> first_non_finite_number(const T& value, std::string path = {});

namespace detail {
inline std::string member_path(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
}  // namespace detail

template <class T>
std::optional<NonFiniteNumber> first_non_finite_number(const T& value, std::string path) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isfinite(value)) return std::nullopt;
    return NonFiniteNumber{std::move(path), std::isnan(value) ? "NaN" : value > 0 ? "inf" : "-inf"};
  } else if constexpr (is_optional_v<T>) {
    return value ? first_non_finite_number(*value, std::move(path)) : std::nullopt;
  } else if constexpr (is_vector_v<T>) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto found = first_non_finite_number(value[i], path + "[" + std::to_string(i) + "]")) return found;
    }
    return std::nullopt;
  } else if constexpr (is_map_v<T>) {
    for (const auto& [key, v] : value) {
      if (auto found = first_non_finite_number(v, path + "[\"" + key + "\"]")) return found;
    }
    return std::nullopt;
  } else if constexpr (is_variant_v<T>) {
    return std::visit([&](const auto& alt) { return first_non_finite_number(alt, path); }, value);
  } else if constexpr (DescribedRecord<T>) {
    std::optional<NonFiniteNumber> found;
    for_each_member(value, [&](std::string_view key, const auto& member) {
      if (!found) found = first_non_finite_number(member, detail::member_path(path, key));
    });
    return found;
  } else if constexpr (NewtypeAlternative<T>) {
    return first_non_finite_number(value.value, std::move(path));
  } else {
    // Nothing to look at; any other kind of value must be added above rather than passed over.
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
                      std::is_same_v<T, Uuid> || UnitAlternative<T>,
                  "this type is not walked for floats");
    return std::nullopt;
  }
}

}  // namespace korvo::protocol
