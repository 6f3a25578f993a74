#include "renderer_probe.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "korvo/support/child_process.hpp"
#include "options.hpp"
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
constexpr std::chrono::milliseconds probe_limit{10'000};
// Mesa's names are short; more is no name of its.
constexpr std::size_t answer_bound = 1024;

// What is started as the probe, and how long it is given. A tests' build takes another program
// and limit from the environment, so that a probe that hangs, dies or answers wrongly can be
// had on any display.
struct ProbeStart {
  // The running program's own file, even when a newer one has been installed over it since.
  std::string executable = "/proc/self/exe";
  std::chrono::milliseconds limit = probe_limit;
};
ProbeStart probe_start() {
  ProbeStart start;
  if (!renderer_probe_override_enabled()) return start;
  if (const auto program = start_environment_value("KORVO_LAUNCHER_RENDERER_PROBE")) start.executable = *program;
  if (const auto limit = start_environment_value("KORVO_LAUNCHER_RENDERER_PROBE_LIMIT_MS")) {
    long long ms = 0;
    const auto [end, error] = std::from_chars(limit->data(), limit->data() + limit->size(), ms);
    if (error == std::errc() && end == limit->data() + limit->size() && ms > 0) start.limit = std::chrono::milliseconds(ms);
  }
  return start;
}

std::string limit_text(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return fmt::format("{} s", limit.count() / 1000);
  return fmt::format("{} ms", limit.count());
}

// Reads the probe's output up to its first line feed, its end or the bound; TimedOut past the
// deadline.
Result<std::string> read_answer(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string out;
  char buffer[256];
  while (out.find('\n') == std::string::npos && out.size() <= answer_bound) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail(ErrorKind::TimedOut, "no answer in time");
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return std::unexpected(Error::from_errno(errno));
    if (ready == 0) return fail(ErrorKind::TimedOut, "no answer in time");
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Error::from_errno(errno));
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
  const std::string_view what = name_of(which).what;
  // The probe compiles no shader: Mesa's shader cache, which a context's driver would make in
  // the user's cache folder, is nothing it needs.
  constexpr std::string_view no_cache = "MESA_SHADER_CACHE_DISABLE=";
  // Asked on a thread beside Qt's start and the launcher's windows.
  std::vector<std::string> environment = start_environment();
  std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(no_cache); });
  environment.push_back(fmt::format("{}true", no_cache));
  ProbeStart start = probe_start();
  const auto killed = [&] {
    return fail(ErrorKind::TimedOut, fmt::format("the {} renderer probe gave no answer in {} and was killed", what,
                                                 limit_text(start.limit)));
  };
  auto started = spawn_process_with_output({.argv = {std::string(name_of(which).name)},
                                            .environment = std::move(environment),
                                            .stdin_mode = StdioMode::Null,
                                            .stderr_mode = StdioMode::Null,
                                            .time_limit = start.limit,
                                            .executable = std::move(start.executable)});
  if (!started)
    return fail(started.error().kind, fmt::format("the {} renderer probe cannot be started: {}", what, started.error().text));
  ChildProcess probe = std::move(started->process);
  const auto answer = read_answer(started->output.get(), *probe.deadline());
  // Past its limit the probe is ended as it goes (SIGKILL).
  if (!answer && answer.error().kind == ErrorKind::TimedOut) return killed();
  if (!answer) return fail(fmt::format("the {} renderer probe's answer cannot be read: {}", what, answer.error().text));
  if (const std::size_t end = answer->find('\n'); end != std::string::npos) {
    if (end + 1 != answer->size())
      return fail(fmt::format("the {} renderer probe's answer is more than one line", what));
    // Its exit unmaps Mesa's and LLVM's libraries, which the answer need not wait for; a probe
    // that cannot be waited for beside is ended and waited for here.
    auto ending = std::make_shared<ChildProcess>(std::move(probe));
    (void)start_worker([ending] { (void)ending->wait(); });
    return answer->substr(0, end);
  }
  if (answer->size() > answer_bound)
    return fail(fmt::format("the {} renderer probe's answer is longer than {} bytes", what, answer_bound));
  // Its output has ended without a whole line: how it ended says why.
  auto status = probe.wait();
  if (!status && status.error().kind == ErrorKind::TimedOut) return killed();
  if (!status) return fail(fmt::format("the {} renderer probe cannot be waited for: {}", what, status.error().text));
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    return fail(fmt::format("the {} renderer probe ended with {}", what, wait_status_text(*status)));
  if (!answer->empty())
    return fail(fmt::format("the {} renderer probe's answer is cut short: {} bytes without a line feed", what,
                            answer->size()));
  return std::nullopt;
}

}  // namespace korvo::launcher
