#include "backend/systemd_unit.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "base/bounds.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/log.hpp"

namespace korvo::runner {
namespace {

// Its failures are the callers' to ignore; only one that hung is worth a line, since the wait
// for it was the runner's.
bool run_systemctl(std::vector<std::string> args, const ProcessEnv& env) {
  args.insert(args.begin(), "systemctl");
  const auto bound = runner_bounds(env).query;
  auto done = run_process({.argv = std::move(args),
                           .environment = env.entries(),
                           .stdin_mode = StdioMode::Null,
                           .stdout_mode = StdioMode::Capture,
                           .stderr_mode = StdioMode::Capture,
                           .time_limit = bound});
  if (!done && done.error().kind == ErrorKind::TimedOut) {
    log::warning(bounded_run_error("systemctl", done.error(), bound).text);
  }
  return done && done->success();
}

}  // namespace

std::string backend_unit_name(std::string_view bundle_root) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : bundle_root) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return fmt::format("korvo-backend-{:016x}", hash);
}

bool cgroup_in_app_slice(std::string_view cgroup_text) {
  for (std::size_t start = 0; start < cgroup_text.size();) {
    std::size_t end = cgroup_text.find('\n', start);
    if (end == std::string_view::npos) end = cgroup_text.size();
    std::string_view line = cgroup_text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    std::string_view path = line.substr(second + 1);
    if (path.find("/app.slice/") != std::string_view::npos || path.ends_with("/app.slice")) return true;
  }
  return false;
}

bool systemd_user_manager_reachable(const ProcessEnv& env) {
  return run_systemctl({"--user", "show", "--property=Version", "--value"}, env);
}

EscapeDecision backend_systemd_escape_decision(std::string_view bundle_root, const ProcessEnv& env,
                                               std::string_view cgroup_text) {
  bool in_app = cgroup_in_app_slice(cgroup_text);
  bool disabled = env.switch_on("KORVO_RUNNER_NO_SYSTEMD_ESCAPE");
  bool forced = env.switch_on("KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE");
  bool reachable = !disabled && (in_app || forced) && systemd_user_manager_reachable(env);
  std::string unit = backend_unit_name(bundle_root);
  if (disabled) return {std::nullopt, "escape disabled by KORVO_RUNNER_NO_SYSTEMD_ESCAPE"};
  if (forced && reachable) return {unit, "forced by KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE"};
  if (forced) return {std::nullopt, "escape forced but no systemd user manager is reachable"};
  if (in_app && reachable) return {unit, "runner is inside an app.slice application scope"};
  if (in_app) {
    return {std::nullopt,
            "runner is inside an app.slice scope but no systemd user manager is reachable — the backend stays "
            "freezable by the shell's app lifecycle"};
  }
  return {std::nullopt, "runner is not inside an application scope"};
}

EscapeDecision backend_systemd_escape_decision(std::string_view bundle_root, const ProcessEnv& env) {
  auto cgroup = read_file("/proc/self/cgroup");
  return backend_systemd_escape_decision(bundle_root, env, cgroup ? std::string_view(*cgroup) : std::string_view{});
}

std::vector<std::string> backend_systemd_run_args(std::string_view unit, const manifest::EnvList& env,
                                                  const std::vector<std::string>& command) {
  std::vector<std::string> out = {"systemd-run",
                                  "--user",
                                  "--collect",
                                  "--quiet",
                                  fmt::format("--unit={}", unit),
                                  "--slice=session.slice",
                                  "--description=Korvo backend (launcher daemon + stack)"};
  for (const manifest::EnvEntry& e : env) out.push_back(fmt::format("--setenv={}={}", e.name, e.value));
  out.push_back("--");
  out.insert(out.end(), command.begin(), command.end());
  return out;
}

void systemctl_reset_failed_unit(std::string_view unit, const ProcessEnv& env) {
  run_systemctl({"--user", "reset-failed", std::string(unit)}, env);
}

void systemctl_stop_unit(std::string_view unit, const ProcessEnv& env) {
  run_systemctl({"--user", "stop", std::string(unit)}, env);
  systemctl_reset_failed_unit(unit, env);
}

}  // namespace korvo::runner
