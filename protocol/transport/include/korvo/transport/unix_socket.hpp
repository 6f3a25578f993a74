#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo::transport {

// When the bytes of an exchange must all have moved, on the monotonic clock. A wait that reaches
// it fails with kind TimedOut, "no reply in time"; the callers that know the socket word it.
using Deadline = std::chrono::steady_clock::time_point;

// Opens a close-on-exec Unix stream socket and connects it to the path, then checks who serves
// it: a socket whose peer runs as another user than this process's real user or root is
// refused (kind PermissionDenied), since the protocol carries install paths and package names.
// A path that does not fit a socket address or holds a NUL byte is refused before connecting
// (kind InvalidInput). A listener whose queue is full is tried again until the deadline (kind
// TimedOut, "no reply in time"; none: for as long as it takes) or the watched termination
// request (kind Interrupted). Errors carry the system's text alone, for callers to wrap.
Result<UniqueFd> connect_unix_stream(std::string_view path, std::optional<Deadline> deadline = std::nullopt);

// The user id of the process at the other end of a connected Unix socket.
Result<uid_t> socket_peer_uid(int fd);
// Refuses a peer that is neither `expected_uid` nor root.
Status check_peer_uid(int fd, uid_t expected_uid);

// Reads at least one byte (0: the stream has ended), repeating interrupted reads; with a
// deadline it waits for the socket to turn readable only until then.
Result<std::size_t> read_some(int fd, std::span<std::byte> buffer, std::optional<Deadline> deadline = std::nullopt);
// Reads exactly buffer.size() bytes, repeating interrupted and short reads; the stream ending
// first is kind UnexpectedEof, "failed to fill whole buffer".
Status read_exact(int fd, std::span<std::byte> buffer, std::optional<Deadline> deadline = std::nullopt);
// Writes all the bytes, repeating interrupted and partial writes, without raising SIGPIPE (a
// peer that has gone is kind BrokenPipe); a write that takes no byte is kind WriteZero,
// "failed to write whole buffer". With a deadline, a peer that stops reading fails it in time.
Status write_all(int fd, std::span<const std::byte> bytes, std::optional<Deadline> deadline = std::nullopt);

// Bounds each later read of the socket: one that waits longer fails (EAGAIN), so a peer that
// accepts and never answers cannot hold the caller for good.
Status set_receive_timeout(int fd, std::chrono::milliseconds timeout);

// A listening close-on-exec Unix stream socket bound at the path (servers and tests).
Result<UniqueFd> listen_unix_stream(std::string_view path, int backlog = 64);

}  // namespace korvo::transport
