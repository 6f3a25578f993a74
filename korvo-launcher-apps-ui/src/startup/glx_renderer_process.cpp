#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "glx_renderer.hpp"
#include "korvo/support/child_process.hpp"
#include "workers.hpp"

namespace korvo::launcher {

namespace {

// The probe's argv[0]: no one starts the launcher by this name, and the launcher's own arguments
// stay as they are.
constexpr std::string_view probe_name = "korvo-launcher-glx-renderer-probe";
// Mesa's driver loads in well under a second; an X server that does not answer is not waited on.
constexpr std::chrono::seconds probe_limit{10};
// Mesa's names are short; more is no name of its.
constexpr std::size_t answer_bound = 1024;

// Reads the probe's output up to its first line feed or its end; nothing past the deadline.
std::optional<std::string> read_answer(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string out;
  char buffer[256];
  while (out.find('\n') == std::string::npos && out.size() <= answer_bound) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    out.append(buffer, std::size_t(n));
  }
  return out;
}

}  // namespace

bool started_as_glx_renderer_probe(int argc, char** argv) {
  return argc == 1 && argv[0] != nullptr && argv[0] == probe_name;
}

Result<std::optional<std::string>> glx_renderer_of_probe_process() {
  // The running program's own file, even when a newer one has been installed over it since.
  auto started = spawn_process_with_output({.argv = {std::string(probe_name)},
                                            .environment = current_environment(),
                                            .stdin_mode = StdioMode::Null,
                                            .stderr_mode = StdioMode::Null,
                                            .time_limit = probe_limit,
                                            .executable = "/proc/self/exe"});
  if (!started) return std::unexpected(started.error());
  ChildProcess probe = std::move(started->process);
  const auto answer = read_answer(started->output.get(), *probe.deadline());
  // Past its limit the probe is ended as it goes (SIGKILL).
  if (!answer) return fail(ErrorKind::TimedOut, "the GLX renderer probe gave no answer in time");
  if (const std::size_t end = answer->find('\n'); end != std::string::npos) {
    if (end + 1 != answer->size()) return fail("the GLX renderer probe's answer is more than one line");
    // Its exit unmaps Mesa's and LLVM's libraries, which the answer need not wait for; a probe
    // that cannot be waited for beside is ended and waited for here.
    auto ending = std::make_shared<ChildProcess>(std::move(probe));
    (void)start_worker([ending] { (void)ending->wait(); });
    return answer->substr(0, end);
  }
  if (!answer->empty()) return fail("the GLX renderer probe's answer is cut short");
  auto status = probe.wait();
  if (!status) return std::unexpected(status.error());
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    return fail(fmt::format("the GLX renderer probe ended with {}", wait_status_text(*status)));
  return std::nullopt;
}

}  // namespace korvo::launcher
