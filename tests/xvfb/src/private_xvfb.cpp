#include "korvo/testing/private_xvfb.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

#include "korvo/support/unique_fd.hpp"
#include "korvo/testing/case_time.hpp"

namespace korvo::testing {

PrivateXvfb::PrivateXvfb(const std::vector<std::string>& extra_arguments) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  UniqueFd read_end(ends[0]), write_end(ends[1]);
  // The server writes its display number here once it listens.
  ::fcntl(write_end.get(), F_SETFD, 0);
  SpawnRequest request;
  request.argv = {"Xvfb", "-displayfd", std::to_string(write_end.get()), "-screen", "0", "1280x800x24", "-nolisten",
                  "tcp"};
  request.argv.insert(request.argv.end(), extra_arguments.begin(), extra_arguments.end());
  request.environment = current_environment();
  request.stdin_mode = request.stdout_mode = request.stderr_mode = StdioMode::Null;
  auto started = spawn_process(request);
  write_end.reset();
  if (!started) return;
  process_ = std::move(*started);
  std::string number;
  // A machine running two test suites at once has been seen to take more than 10 s.
  const auto until = wait_end(std::chrono::seconds(30));
  while (number.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    pollfd p{read_end.get(), POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return;
    char chunk[16];
    const ssize_t n = ::read(read_end.get(), chunk, sizeof chunk);
    if (n <= 0) return;
    number.append(chunk, std::size_t(n));
  }
  number.resize(number.find('\n'));
  display_ = ':';
  display_ += number;
}

PrivateXvfb::~PrivateXvfb() {
  if (process_.pid() <= 0) return;
  ::kill(process_.pid(), SIGTERM);
  // Killed where it has not ended by then.
  (void)ChildProcess(process_.release(), std::chrono::steady_clock::now() + std::chrono::seconds(5)).wait();
}

}  // namespace korvo::testing
