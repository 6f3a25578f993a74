#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

// A generic JSON value tree for the reports built value by value. Objects keep their members
// in ascending byte order of the keys, whatever order they were put in.
class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  using Object = std::map<std::string, JsonValue>;
  using Storage = std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object>;

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  JsonValue(bool value) : v_(value) {}
  // Integers: a negative value stays signed, every other one is unsigned.
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  JsonValue(I value) {
    if constexpr (std::is_signed_v<I>) {
      if (value < 0) {
        v_ = static_cast<std::int64_t>(value);
        return;
      }
    }
    v_ = static_cast<std::uint64_t>(value);
  }
  JsonValue(double value) : v_(value) {}
  JsonValue(std::string value) : v_(std::move(value)) {}
  JsonValue(const char* value) : v_(std::string(value)) {}
  JsonValue(Array value) : v_(std::move(value)) {}
  JsonValue(Object value) : v_(std::move(value)) {}

  static JsonValue object() { return JsonValue(Object{}); }
  static JsonValue array() { return JsonValue(Array{}); }

  // On an object: inserts or replaces the member `key`.
  JsonValue& set(std::string key, JsonValue value);
  // On an array: appends.
  JsonValue& push(JsonValue value);

  const Storage& storage() const { return v_; }
  friend bool operator==(const JsonValue&, const JsonValue&) = default;

 private:
  Storage v_;
};

template <>
struct JsonCodec<JsonValue> {
  static void write(JsonWriter& w, const JsonValue& value);
};

}  // namespace korvo::protocol
