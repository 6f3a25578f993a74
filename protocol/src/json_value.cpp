#include "korvo/protocol/json_value.hpp"

#include "korvo/protocol/json_codec.hpp"

namespace korvo::protocol {

JsonValue& JsonValue::set(std::string key, JsonValue value) {
  if (!std::holds_alternative<Object>(v_)) v_ = Object{};
  std::get<Object>(v_).insert_or_assign(std::move(key), std::move(value));
  return *this;
}

JsonValue& JsonValue::push(JsonValue value) {
  if (!std::holds_alternative<Array>(v_)) v_ = Array{};
  std::get<Array>(v_).push_back(std::move(value));
  return *this;
}

void JsonCodec<JsonValue>::write(JsonWriter& w, const JsonValue& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          w.null();
        else
          JsonCodec<V>::write(w, v);
      },
      value.storage());
}

template void json_write<JsonValue>(JsonWriter&, const JsonValue&);

}  // namespace korvo::protocol
