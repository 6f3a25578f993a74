/*
 * Opens, checks and drives Unix stream sockets with an optional deadline and an optional
 * process-wide termination request. A connect runs non-blocking, retries while the listener's
 * queue is full, then turns the descriptor back to blocking and verifies who serves it before
 * handing it out. Reads and writes wait for readiness before each system call, and that wait is
 * where the deadline and the termination request take effect. Failures come back as errors
 * carrying the errno or a kind such as TimedOut or Interrupted.
 */
#include "korvo/transport/unix_socket.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "korvo/support/child_process.hpp"
#include "korvo/support/termination.hpp"

namespace korvo::transport {
namespace {

Result<sockaddr_un> socket_address(std::string_view path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The kernel would take a zero byte as the end of the path, so "/tmp/a\0b" would silently name
  // /tmp/a.
  if (path.find('\0') != std::string_view::npos) {
    return fail(ErrorKind::InvalidInput, "paths must not contain interior null bytes");
  }
  // Equality is refused too, which leaves room for the terminating zero that the zero-initialised
  // address supplies. With the 108 bytes Linux has here, 107 is the longest path.
  if (path.size() >= sizeof addr.sun_path) {
    return fail(ErrorKind::InvalidInput,
                fmt::format("path must be shorter than {} bytes for a Unix socket address", sizeof addr.sun_path));
  }
  std::memcpy(addr.sun_path, path.data(), path.size());
  return addr;
}

// Waits until the socket is ready for `events`, the deadline has passed or the watched
// termination request is raised; with neither a deadline nor a watched request, no wait.
Status wait_ready(int fd, short events, std::optional<Deadline> deadline) {
  const TerminationRequest* request = watched_termination_request();
  if (!deadline && request == nullptr) return {};
  std::optional<std::chrono::milliseconds> left;
  // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on 0; a deadline already passed
  // gives 0, not a negative time.
  if (deadline) left = std::max(std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now()),
                                std::chrono::milliseconds(0));
  switch (wait_ready_or_terminated(fd, events, request, left)) {
    case WaitWake::Ready: return {};
    case WaitWake::Terminated: return fail(ErrorKind::Interrupted, "termination requested");
    case WaitWake::TimedOut: break;
  }
  return fail(ErrorKind::TimedOut, "no reply in time");
}

}  // namespace

// The kernel recorded these credentials when the connection was set up, so the peer cannot choose
// them. On the connecting side they are those of the process that called listen.
Result<uid_t> socket_peer_uid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::unexpected(Error::from_errno(errno));
  return cred.uid;
}

Status check_peer_uid(int fd, uid_t expected_uid) {
  auto uid = socket_peer_uid(fd);
  if (!uid) return std::unexpected(uid.error());
  // Root is accepted beside the expected user: with 1000 expected, 1000 and 0 pass and 1001 is
  // refused.
  if (*uid != expected_uid && *uid != 0) {
    return fail(ErrorKind::PermissionDenied,
                fmt::format("socket is served by uid {}, not by uid {} or root", *uid, expected_uid));
  }
  return {};
}

namespace {

// A listener whose queue is full takes no connection and offers nothing to poll for one, so the
// connect is tried again after a pause that grows from a few milliseconds to a tenth of a second.
constexpr std::chrono::milliseconds kFirstConnectPause{2};
constexpr std::chrono::milliseconds kLongestConnectPause{100};

// Waits out one such pause, ended early by the watched termination request.
Status pause_before_connecting_again(std::chrono::milliseconds pause, std::optional<Deadline> deadline) {
  if (deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    // Without this check a passed deadline would only shorten the pauses to nothing and the
    // connect loop would go on.
    if (left <= std::chrono::milliseconds(0)) return fail(ErrorKind::TimedOut, "no reply in time");
    pause = std::min(pause, left);
  }
  // No descriptors are handed over, so this is a plain pause that the termination request can cut
  // short.
  switch (wait_readable_or_terminated({}, watched_termination_request(), pause)) {
    case WaitWake::Terminated: return fail(ErrorKind::Interrupted, "termination requested");
    case WaitWake::Ready:
    case WaitWake::TimedOut: break;
  }
  return {};
}

}  // namespace

Result<UniqueFd> connect_unix_stream(std::string_view path, std::optional<Deadline> deadline) {
  auto addr = socket_address(path);
  if (!addr) return std::unexpected(addr.error());
  // Non-blocking, so that a listener that stops accepting holds the connect only as long as the
  // caller allows and a termination request still ends it.
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return std::unexpected(Error::from_errno(errno));
  auto pause = kFirstConnectPause;
  while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINPROGRESS) {
      if (auto ready = wait_ready(fd.get(), POLLOUT, deadline); !ready) return std::unexpected(ready.error());
      // Writability only says that the attempt has ended; SO_ERROR tells whether it succeeded, and
      // reports the failure as a value instead of through errno.
      int err = 0;
      socklen_t len = sizeof err;
      if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return std::unexpected(Error::from_errno(errno));
      if (err != 0) return std::unexpected(Error::from_errno(err));
      break;
    }
    if (errno != EAGAIN) return std::unexpected(Error::from_errno(errno));
    if (auto waited = pause_before_connecting_again(pause, deadline); !waited) return std::unexpected(waited.error());
    // The pauses run 2, 4, 8, 16, 32, 64 and then 100 ms for each further try.
    pause = std::min(pause * 2, kLongestConnectPause);
  }
  // The reads and writes after it wait on their own terms, as on a blocking socket.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(Error::from_errno(errno));
  // Checked before the descriptor leaves this function, so a caller cannot send anything to a
  // socket served by another ordinary user.
  if (auto peer = check_peer_uid(fd.get(), ::getuid()); !peer) return std::unexpected(peer.error());
  return fd;
}

Result<std::size_t> read_some(int fd, std::span<std::byte> buffer, std::optional<Deadline> deadline) {
  while (true) {
    // Waiting again after EINTR uses the same deadline, so interruptions do not lengthen the total
    // time.
    if (auto ready = wait_ready(fd, POLLIN, deadline); !ready) return std::unexpected(ready.error());
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    // Zero is passed on as a success; for a non-empty buffer it means end of stream, and the
    // callers decide whether that is an error.
    return static_cast<std::size_t>(n);
  }
}

// Collects partial reads until the buffer is full. An empty buffer succeeds without touching the
// descriptor.
Status read_exact(int fd, std::span<std::byte> buffer, std::optional<Deadline> deadline) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    auto n = read_some(fd, buffer.subspan(done), deadline);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return fail(ErrorKind::UnexpectedEof, "failed to fill whole buffer");
    done += *n;
  }
  return {};
}

Status write_all(int fd, std::span<const std::byte> bytes, std::optional<Deadline> deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (auto ready = wait_ready(fd, POLLOUT, deadline); !ready) return ready;
    // MSG_NOSIGNAL turns writing to a closed peer into an EPIPE error; otherwise SIGPIPE would end
    // the process by default.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    // send works on sockets alone, so other descriptors such as pipes fall back to write.
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    if (n == 0) return fail(ErrorKind::WriteZero, "failed to write whole buffer");
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<UniqueFd> listen_unix_stream(std::string_view path, int backlog) {
  auto addr = socket_address(path);
  if (!addr) return std::unexpected(addr.error());
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(Error::from_errno(errno));
  // bind creates the file at the path and fails if one is already there. Closing the descriptor
  // later does not remove it.
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 ||
      ::listen(fd.get(), backlog) != 0) {
    return std::unexpected(Error::from_errno(errno));
  }
  return fd;
}

Status set_receive_timeout(int fd, std::chrono::milliseconds timeout) {
  const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
  timeval tv{};
  // 1500 ms splits into 1 s and 500000 µs, as tv_usec must stay below a million. A timeout of zero
  // tells the kernel to wait without limit.
  tv.tv_sec = static_cast<time_t>(usec / 1'000'000);
  tv.tv_usec = static_cast<suseconds_t>(usec % 1'000'000);
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return std::unexpected(Error::from_errno(errno));
  return {};
}

}  // namespace korvo::transport
