#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "korvo/protocol/json_error.hpp"

namespace korvo::protocol {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  // 32 hexadecimal digits; the hyphenated 8-4-4-4-12 form, bare, in braces or after "urn:uuid:";
  // digits of either case. The error is the parser's description of the fault.
  static JsonResult<Uuid> parse(std::string_view text);
  // The hyphenated lower-case form.
  std::string to_string() const;
  void append_to(std::string& out) const;
  // The same form into `out`, which has room for text_size bytes.
  static constexpr std::size_t text_size = 36;
  void write_to(char* out) const;

  friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

}  // namespace korvo::protocol
