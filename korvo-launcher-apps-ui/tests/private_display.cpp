#include "private_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace korvo::launcher::testing {

namespace {

// What Xvfb writes on its -displayfd descriptor: the number, then a line end.
std::optional<std::string> read_display_number(int fd, std::chrono::milliseconds bound) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + bound;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return std::nullopt;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    text.append(buffer, std::size_t(n));
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  server_.emplace("/usr/bin/Xvfb",
                  std::vector<std::string>{"-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                                           "-nolisten", "tcp"},
                  Env{}, fds[1]);
  close(fds[1]);
  const auto number = read_display_number(fds[0], default_bound);
  close(fds[0]);
  if (!number) return;
  name_ = ":" + *number;
  x11_ = std::make_unique<X11>(name_);
}

PrivateDisplay::~PrivateDisplay() {
  x11_.reset();
  if (server_) server_->terminate();
}

}  // namespace korvo::launcher::testing
