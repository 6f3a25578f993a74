// The readers and writers of the plain value types, compiled once for every group.
#include "korvo/protocol/json_codec.hpp"

#include <cmath>

namespace korvo::protocol {
namespace {

// Rounds to the nearest 32-bit float; beyond the range, an infinity of the same sign (the cast
// alone would be undefined there).
float to_f32(double value) {
  constexpr double overflow = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
  if (value >= overflow) return std::numeric_limits<float>::infinity();
  if (value <= -overflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

template <class F>
JsonStatus read_float(JsonReader& r, F& out, std::string_view expecting) {
  int c = r.peek_token();
  if (c < 0) return detail::eof_value(r);
  if (!detail::starts_number(c)) return json_fail(r.peek_invalid_type(expecting));
  auto n = r.parse_number();
  if (!n) return json_fail(std::move(n.error()));
  double value = n->kind == JsonNumber::Kind::Unsigned   ? static_cast<double>(n->u)
                 : n->kind == JsonNumber::Kind::Negative ? static_cast<double>(n->i)
                                                         : n->f;
  if constexpr (std::is_same_v<F, float>) {
    // An integer goes to the nearest float directly, not through a double.
    if (n->kind == JsonNumber::Kind::Unsigned)
      out = static_cast<float>(n->u);
    else if (n->kind == JsonNumber::Kind::Negative)
      out = static_cast<float>(n->i);
    else
      out = to_f32(value);
  } else {
    out = value;
  }
  return {};
}

}  // namespace

JsonStatus JsonCodec<float>::read(JsonReader& r, float& out) { return read_float(r, out, "f32"); }
JsonStatus JsonCodec<double>::read(JsonReader& r, double& out) { return read_float(r, out, "f64"); }

JsonStatus JsonCodec<Uuid>::read(JsonReader& r, Uuid& out) {
  int c = r.peek_token();
  if (c < 0) return detail::eof_value(r);
  if (c != '"') return json_fail(r.peek_invalid_type("a formatted UUID string"));
  auto text = r.parse_string();
  if (!text) return json_fail(std::move(text.error()));
  auto uuid = Uuid::parse(*text);
  if (!uuid) return json_fail(r.fix_position(std::move(uuid.error())));
  out = *uuid;
  return {};
}

}  // namespace korvo::protocol

KORVO_JSON_INSTANTIATE(bool);
KORVO_JSON_INSTANTIATE(std::uint8_t);
KORVO_JSON_INSTANTIATE(std::uint16_t);
KORVO_JSON_INSTANTIATE(std::uint32_t);
KORVO_JSON_INSTANTIATE(std::uint64_t);
KORVO_JSON_INSTANTIATE(std::int32_t);
KORVO_JSON_INSTANTIATE(std::int64_t);
KORVO_JSON_INSTANTIATE(float);
KORVO_JSON_INSTANTIATE(double);
KORVO_JSON_INSTANTIATE(std::string);
KORVO_JSON_INSTANTIATE(korvo::protocol::Uuid);
KORVO_JSON_INSTANTIATE(std::optional<bool>);
KORVO_JSON_INSTANTIATE(std::optional<std::uint8_t>);
KORVO_JSON_INSTANTIATE(std::optional<std::uint16_t>);
KORVO_JSON_INSTANTIATE(std::optional<std::uint32_t>);
KORVO_JSON_INSTANTIATE(std::optional<std::uint64_t>);
KORVO_JSON_INSTANTIATE(std::optional<std::int32_t>);
KORVO_JSON_INSTANTIATE(std::optional<std::int64_t>);
KORVO_JSON_INSTANTIATE(std::optional<float>);
KORVO_JSON_INSTANTIATE(std::optional<std::string>);
KORVO_JSON_INSTANTIATE(std::vector<std::string>);
KORVO_JSON_INSTANTIATE(std::optional<std::vector<std::string>>);
KORVO_JSON_INSTANTIATE(std::vector<std::uint8_t>);
KORVO_JSON_INSTANTIATE(std::vector<std::uint32_t>);
KORVO_JSON_INSTANTIATE(std::pair<std::string, std::string>);
KORVO_JSON_INSTANTIATE(std::vector<std::pair<std::string, std::string>>);
KORVO_JSON_INSTANTIATE(std::map<std::string, korvo::protocol::Uuid>);
