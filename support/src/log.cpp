#include "korvo/support/log.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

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

// A repeat that comes this long after the first one not written has the count written, so a
// flood that never stops still shows how often it happened.
constexpr std::chrono::seconds kRepeatReport{10};

// The last line written and how often it came again since.
struct RepeatGate {
  std::mutex mutex;
  std::string last;  // the whole line, its line feed included
  std::uint64_t unwritten = 0;
  std::chrono::steady_clock::time_point first_unwritten;

  // With the lock held.
  void write_count() {
    if (unwritten == 0) return;
    std::string count = last.substr(0, last.size() - 1);
    count += fmt::format(" (repeated {} time{})\n", unwritten, unwritten == 1 ? "" : "s");
    unwritten = 0;
    write_stderr(count);
  }
  std::atomic<bool> counting{false};

  void emit(std::string whole) {
    if (!counting.load()) {
      write_stderr(whole);
      return;
    }
    std::lock_guard lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    if (whole == last) {
      if (unwritten++ == 0) first_unwritten = now;
      if (now - first_unwritten >= kRepeatReport) write_count();
      return;
    }
    write_count();
    write_stderr(whole);
    last = std::move(whole);
  }
};

RepeatGate& repeat_gate() {
  static RepeatGate gate;
  return gate;
}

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
  repeat_gate().emit(std::move(out));
}

}  // namespace

void line(std::string_view text) { prefixed_line(text, LineBreaks::Escape); }

void unprefixed_line(std::string_view text) {
  std::string out = escape_control_characters(text, LineBreaks::Escape);
  out += '\n';
  repeat_gate().emit(std::move(out));
}

void count_repeated_lines(bool on) {
  RepeatGate& gate = repeat_gate();
  std::lock_guard lock(gate.mutex);
  gate.write_count();
  gate.last.clear();
  gate.counting.store(on);
}

void flush_repeated_lines() {
  RepeatGate& gate = repeat_gate();
  std::lock_guard lock(gate.mutex);
  gate.write_count();
}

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
