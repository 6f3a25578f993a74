#include "korvo/support/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "korvo/support/error.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::log {
namespace {

std::mutex& name_mutex() {
  static std::mutex m;
  return m;
}
std::string& name_storage() {
  static std::string name = "korvo";
  return name;
}

void write_all_to(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // The stream is gone: nothing left to tell anyone.
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void write_stderr(std::string_view bytes) { write_all_to(STDERR_FILENO, bytes); }
void write_stdout(std::string_view bytes) { write_all_to(STDOUT_FILENO, bytes); }

void set_program_name(std::string_view name) {
  std::lock_guard lock(name_mutex());
  name_storage() = name;
}

std::string_view program_name() {
  std::lock_guard lock(name_mutex());
  return name_storage();
}

namespace {

void prefixed_line(std::string_view text, LineBreaks breaks) {
  // Messages carry outside text (a daemon's error, a path): one line, nothing for the terminal to obey.
  const std::string shown = escape_control_characters(text, breaks);
  std::string out;
  {
    std::lock_guard lock(name_mutex());
    out.reserve(name_storage().size() + shown.size() + 3);
    out += name_storage();
  }
  out += ": ";
  out += shown;
  out += '\n';
  write_stderr(out);
}

}  // namespace

void line(std::string_view text) { prefixed_line(text, LineBreaks::Escape); }

void error(const Error& error) {
  prefixed_line(error.text, error.multiline_report ? LineBreaks::Keep : LineBreaks::Escape);
}

void warning(std::string_view text) {
  std::string with_prefix = "WARNING: ";
  with_prefix += text;
  line(with_prefix);
}

bool enabled(Level level) {
  static const Level threshold = [] {
    const char* value = std::getenv("KORVO_LOG");
    const std::string_view text = value != nullptr ? value : "";
    if (text == "trace") return Level::Trace;
    if (text == "debug") return Level::Debug;
    return Level::Info;
  }();
  return level <= threshold;
}

void record(Level level, std::string_view target, std::string_view text) {
  if (!enabled(level)) return;
  std::string out;
  if (level == Level::Error) out = "ERROR: ";
  if (level == Level::Warn) out = "WARNING: ";
  out += target;
  out += ": ";
  out += text;
  line(out);
}

}  // namespace korvo::log
