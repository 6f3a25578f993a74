#pragma once

#include <cstdint>
#include <string>

#include "korvo/protocol/json.hpp"
#include "korvo/protocol/messages.hpp"

namespace korvo::launcher::testing {

// The message as one frame on the wire, for the daemon to send as raw bytes.
inline std::string frame(const protocol::ProtocolMessage& message) {
  const std::string body = protocol::to_json(message);
  const auto n = static_cast<std::uint32_t>(body.size());
  return std::string{static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff),
                     static_cast<char>((n >> 16) & 0xff), static_cast<char>(n >> 24)} +
         body;
}

}  // namespace korvo::launcher::testing
