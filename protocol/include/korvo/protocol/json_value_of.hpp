#pragma once

// A protocol value as a JsonValue tree, walked from its description: each record becomes an
// object with every declared member under its declared name (absent optionals as null, never
// left out), a unit enum its JSON name, a list an array. The tree's objects then print in key
// order, whatever the declared order.

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/json_value.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol {

template <class T>
JsonValue json_value_of(const T& value);

namespace detail {
template <class T>
inline constexpr bool is_value_map_v = false;
template <class V>
inline constexpr bool is_value_map_v<std::map<std::string, V>> = true;
}  // namespace detail

template <class T>
JsonValue json_value_of(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, double>) {
    return JsonValue(value);
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    return JsonValue(std::string(value));
  } else if constexpr (std::is_integral_v<T>) {
    return JsonValue(value);
  } else if constexpr (std::is_same_v<T, Uuid>) {
    return JsonValue(value.to_string());
  } else if constexpr (is_optional_v<T>) {
    return value ? json_value_of(*value) : JsonValue();
  } else if constexpr (is_vector_v<T>) {
    JsonValue::Array out;
    out.reserve(value.size());
    for (const auto& e : value) out.push_back(json_value_of(e));
    return JsonValue(std::move(out));
  } else if constexpr (detail::is_value_map_v<T>) {
    JsonValue::Object out;
    for (const auto& [k, v] : value) out.emplace(k, json_value_of(v));
    return JsonValue(std::move(out));
  } else if constexpr (DescribedUnitEnum<T>) {
    const auto index = static_cast<std::size_t>(value);
    if (index >= variant_count<T>) return JsonValue();
    return JsonValue(std::string(Describe<T>::variants[index].wire));
  } else if constexpr (DescribedRecord<T>) {
    JsonValue out = JsonValue::object();
    std::apply([&](const auto&... m) { (out.set(std::string(m.key), json_value_of(m.of(value))), ...); },
               Describe<T>::members);
    return out;
  } else {
    // Floats would lose their 32-bit form in the tree, and the data enums have no report yet.
    static_assert(sizeof(T) == 0, "this type has no value-tree form");
    return {};
  }
}

}  // namespace korvo::protocol
