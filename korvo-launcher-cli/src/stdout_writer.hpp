#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "korvo/support/error.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::cli {

// Text from outside (the daemon's names, labels, paths, messages, and the arguments a line echoes)
// as a report field shows it: its control characters escaped, so it can neither break the report's
// lines nor drive the terminal.
inline std::string shown(std::string_view text) { return escape_control_characters(text); }

// Everything korvo prints as its result goes through here, as one piece under the lock of
// standard output: line-buffered on a terminal, fully buffered elsewhere. A reader that has gone
// ends the process at once with status 0; any other failure is a fatal internal error, "failed
// printing to stdout: {}".
void write_stdout_lines(std::string_view text);
// Hands what is buffered to the system, with the same failure rules: at the end, before an error
// line, and after a line that a wait follows, so that a reader of a pipe sees it in time.
void flush_stdout();

// An export to a name of standard output (/dev/stdout, /dev/fd/1, a link to one) is a write to
// standard output: a reader that has gone ends the process here, at once and with status 0, as
// it does for what korvo prints. Any other failure of `path` returns, for the caller to report.
void end_if_stdout_reader_gone(const std::string& path, const Error& failure);

template <class... Args>
void print(fmt::format_string<Args...> format, Args&&... args) {
  write_stdout_lines(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace korvo::cli
