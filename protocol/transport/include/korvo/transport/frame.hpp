#pragma once

// One frame: a 4-byte little-endian body length, then the body, one JSON document. Every
// operation takes a connected socket and leaves it open; after a failed read the stream position
// is undefined, so the connection is not read again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/logs.hpp"
#include "korvo/support/error.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::transport {

// The largest body a reader accepts (256 MiB); a longer one is refused before it is read.
inline constexpr std::uint32_t max_frame_length = 0x10000000;

// The length header of a body of `size` bytes; a body of 2^32 bytes or more does not fit
// ("message is too large to encode as a framed JSON payload", kind InvalidInput).
Result<std::array<std::byte, 4>> frame_header(std::size_t size);

// Reads one frame's body: "failed to fill whole buffer" when the stream ends inside the frame,
// "frame length {} exceeds {}" (kind InvalidData) for a length above the limit, with nothing
// more read. The buffer grows as the bytes arrive, so an announced length costs nothing until
// it is sent. With a deadline, the whole frame must have arrived by then (kind TimedOut).
Result<std::string> read_frame_body(int fd, std::optional<Deadline> deadline = std::nullopt);
// Writes the header and then the body, each completely.
Status write_frame_body(int fd, std::string_view body, std::optional<Deadline> deadline = std::nullopt);

// One frame holding a JSON array of log records (the log socket).
Result<std::vector<protocol::LogRecord>> read_log_record_frame(int fd, std::optional<Deadline> deadline = std::nullopt);

}  // namespace korvo::transport
