#pragma once

// Values built from the descriptions, for the tests that walk every protocol type: each member
// set to something other than its default (the widest integers, a text that needs escapes, one
// element in each list and map), one value per variant of a data enum. A member or variant is
// covered the day it is declared.

#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol::described_values {

template <class T>
inline constexpr bool is_map = false;
template <class V>
inline constexpr bool is_map<std::map<std::string, V>> = true;

// Lists and optionals stop filling at this depth, for types that hold themselves.
inline constexpr int fill_depth = 6;

template <class T>
T filled(int depth = 0);

// Alternative I of a data enum (a std::variant or a payload union), filled.
template <class E, std::size_t I>
E filled_alternative(int depth) {
  E value;
  value.template emplace<I>() = filled<std::variant_alternative_t<I, E>>(depth);
  return value;
}

// One value of each variant of a data enum, in declaration order.
template <class E>
std::vector<E> every_variant(int depth = 0) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::vector<E>{filled_alternative<E, I>(depth)...};
  }(std::make_index_sequence<std::variant_size_v<E>>{});
}

template <class T>
T filled(int depth) {
  if constexpr (std::is_same_v<T, bool>) {
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    return T(0.5);
  } else if constexpr (std::is_unsigned_v<T>) {
    return std::numeric_limits<T>::max();
  } else if constexpr (std::is_integral_v<T>) {
    return std::numeric_limits<T>::min();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "s \"q\" \\ \n\t\u00e9";
  } else if constexpr (std::is_same_v<T, Uuid>) {
    return Uuid::parse("6f9619ff-8b86-d011-b42d-00c04fc964ff").value();
  } else if constexpr (std::is_same_v<T, std::pair<std::string, std::string>>) {
    return {"k", "v"};
  } else if constexpr (is_optional_v<T>) {
    if (depth >= fill_depth) return std::nullopt;
    return filled<typename T::value_type>(depth + 1);
  } else if constexpr (is_vector_v<T>) {
    if (depth >= fill_depth) return {};
    return T{filled<typename T::value_type>(depth + 1)};
  } else if constexpr (is_map<T>) {
    return T{{"k", filled<typename T::mapped_type>(depth + 1)}};
  } else if constexpr (DescribedRecord<T>) {
    T value{};
    std::apply(
        [&](const auto&... m) {
          (m.set(value, filled<typename std::remove_cvref_t<decltype(m)>::Type>(depth + 1)), ...);
        },
        Describe<T>::members);
    return value;
  } else if constexpr (NewtypeAlternative<T>) {
    T value{};
    value.value = filled<typename T::newtype_value_type>(depth + 1);
    return value;
  } else if constexpr (DescribedDataEnum<T>) {
    return every_variant<T>(depth).back();
  } else if constexpr (DescribedUnitEnum<T>) {
    return static_cast<T>(variant_count<T> - 1);
  } else {
    return T{};  // unit variants
  }
}

}  // namespace korvo::protocol::described_values
