#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo::manifest {

// One started process, identified by all three fields together since the kernel reuses ids.
struct ProcessRecord {
  std::int32_t pid = 0;
  std::uint64_t start_time = 0;  // clock ticks since boot, from /proc/<pid>/stat
  std::string executable;        // the /proc/<pid>/exe target, maybe with " (deleted)"
  friend bool operator==(const ProcessRecord&, const ProcessRecord&) = default;
};

struct ProcStat {
  std::uint32_t parent_pid = 0;
  std::uint64_t start_time = 0;
};

// Fields are counted after the last ")", since the command name may hold parentheses and
// blanks.
Result<ProcStat> parse_proc_stat(std::string_view text);

// The current record of a running process, read from /proc.
Result<ProcessRecord> read_live_process_record(std::uint32_t pid);

// True when `executable` is `root` or lies below it, component by component; the root is
// resolved to its canonical path first (or used as given when that fails).
bool process_executable_within(std::string_view executable, std::string_view root);

// The executable without one trailing " (deleted)", which the kernel adds when the file was
// removed or replaced while the process runs.
std::string_view strip_deleted_suffix(std::string_view executable);

inline constexpr std::string_view kDaemonPidFileName = "launcher-daemon.pid";
// A pid and the white space around it fit many times over.
inline constexpr std::size_t kDaemonPidFileMaxBytes = 4096;

// The daemon's pid file's text, read only as a small regular file: a link to a device or a FIFO
// put in its place is refused unread (and without waiting for a writer), a longer file once that
// much was read. The error is read_regular_file_utf8's, for callers to wrap.
Result<std::string> read_daemon_pid_file(const std::string& path);

// A pid file's text: white space around it dropped, then an unsigned decimal (one "+" allowed);
// the error is the integer-parse text.
std::expected<std::uint32_t, std::string_view> parse_pid_text(std::string_view text);

// The root of another release beside `current_root` whose daemon owns `runtime_dir` (its
// executable is `<release>/bin/korvo-launcher-daemon`), or none.
std::optional<std::string> find_replaced_release_daemon(std::string_view runtime_dir, std::string_view current_root);

}  // namespace korvo::manifest
