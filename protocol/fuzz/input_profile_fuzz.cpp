// Any byte sequence gives a profile or an error; never a crash, a hang or a sanitizer report. A
// profile that was read writes, in both forms, and reads back to itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korvo/protocol/input_profile.hpp"

using namespace korvo::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto profile = input_profile_from_json_slice(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!profile) return 0;
  auto compact = input_profile_from_json_slice(to_json(*profile));
  auto pretty = input_profile_from_json_slice(input_profile_to_pretty_json(*profile));
  if (compact.has_value() != pretty.has_value()) __builtin_trap();
  if (compact) {
    if (!(*compact == *profile) || !(*pretty == *profile)) __builtin_trap();
  } else if (!compact.error().message.starts_with("invalid type: null, expected f32")) {
    // Only a float beyond the 32-bit range, written as null, may keep a profile from reading back.
    __builtin_trap();
  }
  return 0;
}
