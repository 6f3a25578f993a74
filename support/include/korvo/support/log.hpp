#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo::log {

// The prefix of every line this process writes to standard error ("korvo", "korvo-remote-runner").
void set_program_name(std::string_view name);
std::string_view program_name();

// Writes the bytes to standard error as they are, without a prefix.
void write_stderr(std::string_view bytes);
// The same on standard output, for the result lines a program prints there.
void write_stdout(std::string_view bytes);

// Writes "program: text\n" to standard error in one write, so lines of threads do not mix; the
// text's control characters are escaped (escape_control_characters), so it stays one line.
void line(std::string_view text);
// The same for a line that carries a prefix of its own (or none): the text and a line feed.
void unprefixed_line(std::string_view text);

// From now on a line the same as the one written just before it is not written again but
// counted, so a fault that repeats cannot flood the log: the count follows as "{line} (repeated
// N times)" before the next other line, when a repeat comes ten seconds or more after the first
// one not written, and at flush_repeated_lines(). The programs turn it on as they start.
void count_repeated_lines(bool on = true);
// Writes the count of repeats not yet written, if any; the programs' exit calls it.
void flush_repeated_lines();
// A top level's error: line(error.text), except that a multi-line report keeps its layout.
void error(const Error& error);
// Writes "program: WARNING: text\n".
void warning(std::string_view text);

// Records of a library's module, named by its target ("rasterpane::backends::x11"): written as
// "program: target: text" (warnings and errors with "WARNING: " or "ERROR: " first) when the level
// is enabled. Error, warn and info are; KORVO_LOG=debug or KORVO_LOG=trace enables more.
enum class Level { Error, Warn, Info, Debug, Trace };
bool enabled(Level level);
void record(Level level, std::string_view target, std::string_view text);

template <class... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
  line(fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void warn(fmt::format_string<Args...> format, Args&&... args) {
  warning(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace korvo::log
