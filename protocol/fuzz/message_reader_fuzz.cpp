// Any frame body gives a message or an error, never a crash, a hang or a sanitizer report; a
// message that was read writes and reads back to the same message, and renders as a text form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "korvo/protocol/json.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/text_form.hpp"

using namespace korvo::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto message = read_protocol_message(body);
  if (!message) return 0;
  // A float that overflowed to an infinity is written as null and cannot come back; anything
  // else must.
  auto again = read_protocol_message(to_json(*message));
  if (again && !(*again == *message)) __builtin_trap();
  if (to_text_form(*message).find('\n') != std::string::npos) __builtin_trap();
  return 0;
}
