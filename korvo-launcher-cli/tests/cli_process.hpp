#pragma once

// Runs the built korvo (or a copy of it) the way a user does, with a small environment.

#include <string>
#include <vector>

#include "korvo/support/child_process.hpp"

namespace korvo::cli::testing {

inline const std::string korvo_bin = KORVO_BINARY_DIR "/bin/korvo";
inline const std::string test_daemon_bin = KORVO_BINARY_DIR "/bin/korvo-test-daemon";
inline const std::string fakes_dir = KORVO_SOURCE_DIR "/tests/fakes";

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
                           .stderr_mode = StdioMode::Capture});
  if (!done) return {-1, "", done.error().text};
  int st = done->wait_status;
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, std::move(done->out), std::move(done->err)};
}

}  // namespace korvo::cli::testing
