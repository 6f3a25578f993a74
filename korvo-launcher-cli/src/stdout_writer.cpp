/*
 * Writes and flushes korvo's results on standard output, and ends the process when that fails:
 * with status 0 if the reader has gone, as a fatal error otherwise.
 */
#include "stdout_writer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "korvo/error_tracking/error_tracking.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/file.hpp"

namespace korvo::cli {
namespace {

[[noreturn]] void stdout_failed(int err) {
  if (err == EPIPE) end_process_now(0);
  fatal_internal_error(fmt::format("failed printing to stdout: {}", Error::errno_text(err)));
}

}  // namespace

void write_stdout_lines(std::string_view text) {
  ::flockfile(stdout);
  // Cleared so that the error text cannot come from an older failure; saved below before the
  // unlock can change it.
  errno = 0;
  std::size_t written = ::fwrite_unlocked(text.data(), 1, text.size(), stdout);
  int err = errno;
  // The error flag stays set on the stream, so a failure of an earlier write counts here too.
  bool failed = written != text.size() || ::ferror_unlocked(stdout);
  ::funlockfile(stdout);
  if (failed) stdout_failed(err);
}

void end_if_stdout_reader_gone(const std::string& path, const Error& failure) {
  if (failure.kind == ErrorKind::BrokenPipe && output_descriptor(path) == STDOUT_FILENO) end_process_now(0);
}

void flush_stdout() {
  ::flockfile(stdout);
  errno = 0;
  int rc = ::fflush_unlocked(stdout);
  int err = errno;
  ::funlockfile(stdout);
  if (rc != 0) stdout_failed(err);
}

}  // namespace korvo::cli
