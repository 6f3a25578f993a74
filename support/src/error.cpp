/*
 * Turns errno values into errors that pair a coarse kind with readable text, and wraps existing
 * errors in further context.
 */
#include "korvo/support/error.hpp"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>

namespace korvo {

ErrorKind Error::kind_from_errno(int err) {
  switch (err) {
    case ENOENT: return ErrorKind::NotFound;
    case ECONNREFUSED: return ErrorKind::ConnectionRefused;
    case EACCES:
    case EPERM: return ErrorKind::PermissionDenied;
    case ETIMEDOUT:
    // EAGAIN lands here too, so a non-blocking call that would have to wait also counts as timed
    // out.
    case EAGAIN: return ErrorKind::TimedOut;
    case EPIPE:
    case ECONNRESET: return ErrorKind::BrokenPipe;
    case EEXIST: return ErrorKind::AlreadyExists;
    case EINTR: return ErrorKind::Interrupted;
    case EINVAL: return ErrorKind::InvalidInput;
    default: return ErrorKind::Other;
  }
}

std::string Error::errno_text(int err) {
  // The text followed by the code, as system errors are shown to users everywhere in the stack.
  char buffer[256];
  // The GNU strerror_r may return a static string and leave buffer untouched, so only the returned
  // pointer is read.
  const char* text = strerror_r(err, buffer, sizeof buffer);
  return fmt::format("{} (os error {})", text, err);
}

Error Error::from_errno(int err, std::string_view context) {
  return Error(kind_from_errno(err), fmt::format("{}: {}", context, errno_text(err)));
}

Error Error::from_errno(int err) { return Error(kind_from_errno(err), errno_text(err)); }

Error Error::report(ErrorKind kind, std::string text) {
  Error out(kind, std::move(text));
  out.multiline_report = true;
  return out;
}

Error Error::with_context(std::string_view context) const {
  Error out(kind, fmt::format("{}: {}", context, text));
  // The constructor is given only kind and text, so the flag set by report() must be carried over
  // by hand.
  out.multiline_report = multiline_report;
  return out;
}

}  // namespace korvo
