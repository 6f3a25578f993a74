#include "renderer_probe.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "korvo/support/child_process.hpp"
#include "workers.hpp"

namespace korvo::launcher {

namespace {

// The probes' argv[0]: no one starts the launcher by these names, and the launcher's own
// arguments stay as they are.
struct ProbeName {
  RendererProbe probe;
  std::string_view name;
  std::string_view what;
};
constexpr std::array probe_names = {
    ProbeName{RendererProbe::glx, "korvo-launcher-glx-renderer-probe", "GLX"},
    ProbeName{RendererProbe::wayland_egl, "korvo-launcher-egl-renderer-probe", "EGL"},
};
const ProbeName& name_of(RendererProbe probe) {
  for (const ProbeName& entry : probe_names)
    if (entry.probe == probe) return entry;
  return probe_names.front();
}

// Mesa's driver loads in well under a second; a display that does not answer is not waited on.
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

void write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(1);
    bytes.remove_prefix(std::size_t(n));
  }
}

}  // namespace

std::optional<RendererProbe> started_as_renderer_probe(int argc, char** argv) {
  if (argc != 1 || argv[0] == nullptr) return std::nullopt;
  for (const ProbeName& entry : probe_names)
    if (argv[0] == entry.name) return entry.probe;
  return std::nullopt;
}

void end_renderer_probe(const std::optional<std::string>& name) {
  if (name) {
    write_all(*name);
    write_all("\n");
  }
  ::_exit(0);
}

Result<std::optional<std::string>> renderer_of_probe_process(RendererProbe which) {
  const ProbeName& probe_name = name_of(which);
  // The probe compiles no shader: Mesa's shader cache, which a context's driver would make in
  // the user's cache folder, is nothing it needs.
  constexpr std::string_view no_cache = "MESA_SHADER_CACHE_DISABLE=";
  std::vector<std::string> environment = current_environment();
  std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(no_cache); });
  environment.push_back(fmt::format("{}true", no_cache));
  // The running program's own file, even when a newer one has been installed over it since.
  auto started = spawn_process_with_output({.argv = {std::string(probe_name.name)},
                                            .environment = std::move(environment),
                                            .stdin_mode = StdioMode::Null,
                                            .stderr_mode = StdioMode::Null,
                                            .time_limit = probe_limit,
                                            .executable = "/proc/self/exe"});
  if (!started) return std::unexpected(started.error());
  ChildProcess probe = std::move(started->process);
  const auto answer = read_answer(started->output.get(), *probe.deadline());
  // Past its limit the probe is ended as it goes (SIGKILL).
  if (!answer) return fail(ErrorKind::TimedOut, fmt::format("the {} renderer probe gave no answer in time", probe_name.what));
  if (const std::size_t end = answer->find('\n'); end != std::string::npos) {
    if (end + 1 != answer->size())
      return fail(fmt::format("the {} renderer probe's answer is more than one line", probe_name.what));
    // Its exit unmaps Mesa's and LLVM's libraries, which the answer need not wait for; a probe
    // that cannot be waited for beside is ended and waited for here.
    auto ending = std::make_shared<ChildProcess>(std::move(probe));
    (void)start_worker([ending] { (void)ending->wait(); });
    return answer->substr(0, end);
  }
  if (!answer->empty()) return fail(fmt::format("the {} renderer probe's answer is cut short", probe_name.what));
  auto status = probe.wait();
  if (!status) return std::unexpected(status.error());
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    return fail(fmt::format("the {} renderer probe ended with {}", probe_name.what, wait_status_text(*status)));
  return std::nullopt;
}

}  // namespace korvo::launcher
