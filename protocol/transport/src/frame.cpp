/*
 * Moves messages over a stream descriptor as four bytes of little-endian length followed by that
 * many bytes of body. Reading checks the announced length against max_frame_length before it asks
 * for any of the body; writing derives the header from the body's size and sends it first. The log
 * record reader puts JSON parsing on top. The deadline is a point in time passed on to each step,
 * so a reader's time does not start afresh with each piece.
 */
#include "korvo/transport/frame.hpp"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include "korvo/protocol/json.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::transport {

Result<std::array<std::byte, 4>> frame_header(std::size_t size) {
  if (size > 0xFFFFFFFFu) {
    return fail(ErrorKind::InvalidInput, "message is too large to encode as a framed JSON payload");
  }
  auto n = static_cast<std::uint32_t>(size);
  // Shifting fixes the byte order whatever the host's own is: 70 becomes 46 00 00 00.
  return std::array<std::byte, 4>{std::byte(n & 0xFF), std::byte((n >> 8) & 0xFF), std::byte((n >> 16) & 0xFF),
                                  std::byte((n >> 24) & 0xFF)};
}

Result<std::string> read_frame_body(int fd, std::optional<Deadline> deadline) {
  std::array<std::byte, 4> header{};
  if (auto st = read_exact(fd, header, deadline); !st) return std::unexpected(st.error());
  std::uint32_t n = std::to_integer<std::uint32_t>(header[0]) | std::to_integer<std::uint32_t>(header[1]) << 8 |
                    std::to_integer<std::uint32_t>(header[2]) << 16 | std::to_integer<std::uint32_t>(header[3]) << 24;
  if (n > max_frame_length) {
    return fail(ErrorKind::InvalidData, fmt::format("frame length {} exceeds {}", n, max_frame_length));
  }
  // Doubled as it fills: a peer that announces much and sends little gets little memory.
  constexpr std::size_t first_size = 64 * 1024;
  std::string body;
  std::size_t done = 0;
  while (done < n) {
    // For n = 200000 the sizes are 65536, 131072 and 200000. The cap at n also keeps the read from
    // taking bytes of the next frame.
    if (done == body.size()) body.resize(std::min<std::size_t>(n, std::max(first_size, 2 * body.size())));
    auto got = read_some(fd, std::as_writable_bytes(std::span(body)).subspan(done), deadline);
    if (!got) return std::unexpected(got.error());
    if (*got == 0) return fail(ErrorKind::UnexpectedEof, "failed to fill whole buffer");
    done += *got;
  }
  return body;
}

Status write_frame_body(int fd, std::string_view body, std::optional<Deadline> deadline) {
  auto header = frame_header(body.size());
  if (!header) return std::unexpected(header.error());
  if (auto st = write_all(fd, *header, deadline); !st) return st;
  return write_all(fd, std::as_bytes(std::span(body)), deadline);
}

Result<std::vector<protocol::LogRecord>> read_log_record_frame(int fd, std::optional<Deadline> deadline) {
  auto body = read_frame_body(fd, deadline);
  if (!body) return std::unexpected(body.error());
  auto records = protocol::read_json_document<std::vector<protocol::LogRecord>>(*body);
  if (!records) return std::unexpected(Error(ErrorKind::InvalidData, records.error().text()));
  return std::move(*records);
}

}  // namespace korvo::transport
