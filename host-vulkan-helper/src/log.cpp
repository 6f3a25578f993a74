/*
 * Builds each line as one string with its prefix and newline, then writes it to a shared atomic
 * descriptor, carrying on after EINTR and partial writes and giving up on other errors.
 */
#include "log.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace korvo::host_vulkan::helper_process {
namespace {
std::atomic<int> g_log_fd{STDERR_FILENO};
}

void SetLogFd(int fd) { g_log_fd = fd; }

void LogLine(std::string_view text) {
  std::string line = "korvo_host_vulkan_helper: ";
  line += text;
  line += '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    ssize_t n = ::write(g_log_fd, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace korvo::host_vulkan::helper_process
