#include "daemon_start.hpp"

#include <algorithm>

#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/transport/daemon_client.hpp"

namespace korvo::cli {
namespace {

bool daemon_answers(const transport::LauncherPaths& paths,
                    std::chrono::milliseconds timeout = transport::reply_timeout()) {
  // Any bootstrap reply, whatever its payload, means a daemon runs; every failure is dropped.
  return transport::send_bootstrap_request(paths.bootstrap_socket, protocol::bootstrap_request::Ping{}, timeout)
      .has_value();
}

Status start_daemon(const transport::LauncherPaths& paths) {
  auto own = current_executable_path();
  if (!own) return std::unexpected(own.error());
  auto binary = transport::resolve_daemon_binary(*own);
  if (!binary) return std::unexpected(binary.error());
  SpawnRequest request{.argv = {*binary, "--daemonize"},
                       .stdin_mode = StdioMode::Null,
                       .stdout_mode = StdioMode::Null,
                       .stderr_mode = StdioMode::Null};
  for (std::string& entry : current_environment()) {
    if (!entry.starts_with("KORVO_LAUNCHER_RUNTIME_DIR=")) request.environment.push_back(std::move(entry));
  }
  request.environment.push_back("KORVO_LAUNCHER_RUNTIME_DIR=" + paths.runtime_dir);
  auto child = spawn_process(request);
  if (!child) return std::unexpected(child.error());
  child->release();  // the daemon outlives this client, which never reaps it
  return {};
}

}  // namespace

Status ensure_daemon_running(const transport::LauncherPaths& paths, const WaitClock& clock) {
  if (daemon_answers(paths)) return {};
  if (auto st = start_daemon(paths); !st) return st;
  auto deadline = clock.now() + daemon_start_wait;
  while (true) {
    const auto now = clock.now();
    if (now >= deadline) {
      return fail(ErrorKind::TimedOut, "timed out waiting for launcher daemon bootstrap socket");
    }
    // A probe needs no longer than what is left of the wait (and gets a second at least), so a
    // daemon that holds the socket without answering does not stretch the start.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    if (daemon_answers(paths, std::min(std::max(left, daemon_probe_floor), transport::reply_timeout()))) return {};
    clock.sleep(daemon_probe_pause);
  }
}

}  // namespace korvo::cli
