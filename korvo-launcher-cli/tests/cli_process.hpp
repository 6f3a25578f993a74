#pragma once

// Runs the built korvo (or a copy of it) the way a user does, with a small environment.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "korvo/support/child_process.hpp"
#include "korvo/testing/case_time.hpp"

namespace korvo::cli::testing {

inline const std::string korvo_bin = KORVO_BINARY_DIR "/bin/korvo";
inline const std::string test_daemon_bin = KORVO_BINARY_DIR "/bin/korvo-test-daemon";
inline const std::string fakes_dir = KORVO_SOURCE_DIR "/tests/fakes";

// How long a test waits for a child before it is killed and the wait fails: far above what a
// loaded machine needs, far below CTest's limit, so a hang fails in seconds with the test's name
// (sooner where the case's time ends first).
inline constexpr std::chrono::seconds child_bound{30};

// Waits for a child started by hand (fork and exec) within that bound.
inline Result<int> bounded_wait(pid_t pid) {
  return ChildProcess(pid, korvo::testing::wait_end(child_bound)).wait();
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
                           .time_limit = korvo::testing::wait_bound(child_bound)});
  if (!done) return {-1, "", done.error().text};
  int st = done->wait_status;
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, std::move(done->out), std::move(done->err)};
}

// A run of the built program as the kernel saw it: how much memory it held at most and how many
// write system calls it made, with what it wrote.
struct Measured {
  int status = -1;  // exit status, or -1 when it did not exit normally (or was killed at the limit)
  std::string out;
  std::string err;
  long max_rss_kib = 0;
  long write_calls = -1;  // from /proc/<pid>/io, read before the child is reaped
  std::chrono::milliseconds took{0};
};

enum class Output { Pipe, Terminal };

// Runs argv with the environment, its standard output on a pipe or a pseudo-terminal, standard
// error on a pipe; both are read as they come. A child still running after `limit` is killed.
inline Measured run_measured(const std::vector<std::string>& argv, std::vector<std::string> env, Output output,
                             std::chrono::seconds limit = child_bound) {
  env.push_back("PATH=/usr/bin:/bin");
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  Measured m;
  int out[2], err[2];
  if (output == Output::Pipe) {
    if (::pipe2(out, O_CLOEXEC) != 0) return m;
  } else {
    out[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (out[0] < 0 || ::grantpt(out[0]) != 0 || ::unlockpt(out[0]) != 0) return m;
    out[1] = ::open(::ptsname(out[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (::pipe2(err, O_CLOEXEC) != 0) return m;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&m.out, &m.err};
  const auto deadline = korvo::testing::wait_end(limit);
  int open_streams = 2;
  while (open_streams > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {  // a terminal whose last writer closed gives EIO
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  for (const pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  siginfo_t info{};
  while (::waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  m.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string key; io >> key;) {
    long value = 0;
    io >> value;
    if (key == "syscw:") m.write_calls = value;
  }
  int st = 0;
  rusage usage{};
  while (::wait4(pid, &st, 0, &usage) < 0 && errno == EINTR) {
  }
  m.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  m.max_rss_kib = usage.ru_maxrss;
  return m;
}

}  // namespace korvo::cli::testing
