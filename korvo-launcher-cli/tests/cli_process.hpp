#pragma once

// Runs the built korvo (or a copy of it) the way a user does, with a small environment.

#include <chrono>
#include <string>
#include <vector>

#include "korvo/support/child_process.hpp"

namespace korvo::cli::testing {

inline const std::string korvo_bin = KORVO_BINARY_DIR "/bin/korvo";
inline const std::string test_daemon_bin = KORVO_BINARY_DIR "/bin/korvo-test-daemon";
inline const std::string fakes_dir = KORVO_SOURCE_DIR "/tests/fakes";

// How long a test waits for a child before it is killed and the wait fails: far above what a
// loaded machine needs, far below CTest's limit, so a hang fails in seconds with the test's name.
inline constexpr std::chrono::seconds child_bound{30};

// Waits for a child started by hand (fork and exec) within that bound.
inline Result<int> bounded_wait(pid_t pid) {
  return ChildProcess(pid, std::chrono::steady_clock::now() + child_bound).wait();
}

struct Run {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

inline Run run(std::vector<std::string> argv, std::vector<std::string> env) {
  env.push_back("PATH=/usr/bin:/bin");
  auto done = run_process({.argv = std::move(argv),
                           .environment = std::move(env),
                           .stdin_mode = StdioMode::Null,
                           .stdout_mode = StdioMode::Capture,
                           .stderr_mode = StdioMode::Capture,
                           .time_limit = child_bound});
  if (!done) return {-1, "", done.error().text};
  int st = done->wait_status;
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, std::move(done->out), std::move(done->err)};
}

}  // namespace korvo::cli::testing
