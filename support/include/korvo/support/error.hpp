#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace korvo {

// What went wrong, for callers that react differently (a missing socket starts the daemon,
// a refused connection is retried); the text is what users read.
enum class ErrorKind {
  Other,
  NotFound,
  ConnectionRefused,
  PermissionDenied,
  TimedOut,
  InvalidData,
  InvalidInput,
  UnexpectedEof,
  BrokenPipe,
  AlreadyExists,
  Interrupted,
  WriteZero,
};

struct Error {
  ErrorKind kind = ErrorKind::Other;
  std::string text;
  // A report of several lines made here (a manifest's TOML report), whose line breaks are its
  // layout. Any other text is printed as one line, whatever it holds.
  bool multiline_report = false;

  Error() = default;
  explicit Error(std::string message) : text(std::move(message)) {}
  Error(ErrorKind k, std::string message) : kind(k), text(std::move(message)) {}

  // The kind that matches an errno value, and the system's text for it.
  static ErrorKind kind_from_errno(int err);
  static std::string errno_text(int err);
  // "<context>: <system text>" with the kind of the errno value.
  static Error from_errno(int err, std::string_view context);
  // The system's text alone, as the wrapped reports that add their own context expect.
  static Error from_errno(int err);

  // The same, with multiline_report set.
  static Error report(ErrorKind kind, std::string text);

  Error with_context(std::string_view context) const;
};

template <class T>
using Result = std::expected<T, Error>;

using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error(std::move(message)));
}
inline std::unexpected<Error> fail(ErrorKind kind, std::string message) {
  return std::unexpected(Error(kind, std::move(message)));
}

}  // namespace korvo
