/*
 * Turns decimal text into the caller's unsigned type, or into a fixed message that tells empty,
 * malformed and too large input apart.
 */
#pragma once

#include <charconv>
#include <cstdint>
#include <expected>
#include <string_view>
#include <type_traits>

namespace korvo {

// An unsigned decimal with one optional leading "+", failing with the usual fixed texts.
template <class T>
std::expected<T, std::string_view> parse_unsigned_decimal(std::string_view text) {
  static_assert(std::is_unsigned_v<T>);
  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::unexpected("invalid digit found in string");
  // Checking every character first leaves overflow as the only way from_chars can fail: "256" for
  // an 8-bit type, for example.
  for (char c : text) {
    if (c < '0' || c > '9') return std::unexpected("invalid digit found in string");
  }
  T value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) return std::unexpected("number too large to fit in target type");
  return value;
}

}  // namespace korvo
