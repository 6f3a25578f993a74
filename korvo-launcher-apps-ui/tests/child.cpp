/*
 * Runs a program as a child process and collects its standard output and error through one pipe.
 * The constructor prepares arguments and environment, forks and executes; read_some then moves the
 * output into a buffer that the waiting methods search or drain. The wait status is collected
 * once, and reaped_ records that, so the exit path, the kill and the destructor can follow each
 * other in any order.
 */
#include "child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "korvo/testing/case_time.hpp"

extern char** environ;

namespace korvo::launcher::testing {

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::optional<std::string>>& env, std::optional<int> passed_fd,
             const std::string& working_dir) {
  // Everything the child needs is built before the fork: the tests' daemon runs threads in this
  // process, and only async-signal-safe calls are sound between fork and exec.
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    // Entries without an equals sign are left out, as they have no name to merge under.
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : env) {
    if (value) merged[name] = *value;
    else merged.erase(name);
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : merged) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // The pointers lead into the strings of entries, so that vector must be complete first: growing
  // it later could move the strings and leave the pointers dangling.
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  // Both ends close at exec, but the copies dup2 makes as 1 and 2 do not inherit that flag and
  // stay open in the program.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    if (passed_fd) fcntl(*passed_fd, F_SETFD, 0);
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    // _exit skips the exit handlers and the flushing of buffers that the child copied from the
    // test process.
    _exit(127);
  }
  // The parent must drop its own write end, or the read end would never report the end of the
  // output.
  close(fds[1]);
  out_ = fds[0];
}

Child::~Child() {
  kill_now();
  if (out_ >= 0) close(out_);
}

bool Child::read_some(std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, int(left.count())) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(out_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, std::size_t(n));
  return true;
}

bool Child::wait_for_line(const std::string& text, std::chrono::milliseconds bound) {
  const auto until = korvo::testing::wait_end(bound);
  // Each call searches from the start of the collected output, so a line that arrived earlier
  // matches at once. An unfinished last line is looked at again when its newline has come.
  std::size_t searched = 0;
  while (true) {
    // Only whole lines count.
    for (std::size_t end; (end = output_.find('\n', searched)) != std::string::npos; searched = end + 1)
      if (output_.substr(searched, end - searched).find(text) != std::string::npos) return true;
    if (!read_some(until)) return false;
  }
}

int Child::wait_exit(std::chrono::milliseconds bound) {
  const auto until = korvo::testing::wait_end(bound);
  // Draining comes first, because a program blocked on a full pipe could never exit. The loop ends
  // at the end of the output or at the bound.
  while (read_some(until)) {
  }
  while (!reaped_) {
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      reaped_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() > until) {
      kill_now();
      break;
    }
    usleep(10000);
  }
  return status_;
}

int Child::terminate(std::chrono::milliseconds bound) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, SIGTERM);
  return wait_exit(bound);
}

void Child::kill_now() {
  // Once reaped, the process number may belong to another process, so no signal may be sent to it.
  if (pid_ <= 0 || reaped_) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, &status_, 0);
  reaped_ = true;
}

std::string run_capture(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, f)) out.append(buffer, n);
    pclose(f);
  }
  return out;
}

}  // namespace korvo::launcher::testing
