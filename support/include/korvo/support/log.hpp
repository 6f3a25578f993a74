#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace korvo::log {

// The prefix of every line this process writes to standard error ("korvo", "korvo-remote-runner").
void set_program_name(std::string_view name);
std::string_view program_name();

// Writes the bytes to standard error as they are, without a prefix.
void write_stderr(std::string_view bytes);
// The same on standard output, for the result lines a program prints there.
void write_stdout(std::string_view bytes);

// Writes "program: text\n" to standard error in one write, so lines of threads do not mix.
void line(std::string_view text);
// Writes "program: WARNING: text\n".
void warning(std::string_view text);

template <class... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
  line(fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void warn(fmt::format_string<Args...> format, Args&&... args) {
  warning(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace korvo::log
