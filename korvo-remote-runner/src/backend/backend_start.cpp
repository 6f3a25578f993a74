#include "backend/backend_start.hpp"

#include <sys/wait.h>

#include <algorithm>

#include <fmt/format.h>

#include "backend/components.hpp"
#include "backend/systemd_unit.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {
namespace {

bool contains(const std::vector<std::string>& args, std::string_view word) {
  return std::find(args.begin(), args.end(), word) != args.end();
}

enum class UnitStart { Started, Fallback, Terminated };

// systemd-run with the runner's own streams and environment: the session environment reaches the
// unit through --setenv alone. Fallback when the detached start must take over.
UnitStart start_as_user_unit(const std::string& unit, const std::string& reason,
                             const manifest::LaunchManifest& manifest, const std::vector<std::string>& wrapped,
                             const ProcessEnv& env) {
  log::info("starting backend as user unit {} ({})", unit, reason);
  systemctl_reset_failed_unit(unit, env);
  const auto bound = runner_bounds(env).query;
  auto child = spawn_process(
      {.argv = backend_systemd_run_args(unit, manifest.env, wrapped), .environment = env.entries(), .time_limit = bound});
  if (!child) {
    log::warn("systemd-run failed to spawn ({}); falling back to setsid", child.error().text);
    return UnitStart::Fallback;
  }
  auto status = child->wait();
  if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return UnitStart::Started;
  if (!status && status.error().kind == ErrorKind::Interrupted) return UnitStart::Terminated;
  if (!status) {
    log::warn("{}; falling back to setsid", bounded_run_error("systemd-run", status.error(), bound).text);
    return UnitStart::Fallback;
  }
  log::warn("systemd-run exited {} (another stack may already own unit {} — run korvo-stop.sh first); falling back "
            "to setsid",
            wait_status_text(*status), unit);
  return UnitStart::Fallback;
}

}  // namespace

std::vector<std::string> daemon_args_without_null_audio(const std::vector<std::string>& args, bool headless) {
  std::vector<std::string> out = args;
  if (contains(args, "--audio-adapter-binary") && !headless) std::erase(out, "--null-audio");
  return out;
}

std::vector<std::string> audio_adapter_args(const std::vector<std::string>& args,
                                            const std::optional<std::string>& host_audio_dir) {
  if (!contains(args, "--audio-adapter-binary")) return args;
  std::vector<std::string> out;
  out.reserve(args.size() + 2);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--audio-adapter-host-runtime-dir") {
      ++i;  // and its value, when there is one
      continue;
    }
    out.push_back(args[i]);
  }
  if (host_audio_dir) {
    out.push_back("--audio-adapter-host-runtime-dir");
    out.push_back(utf8_lossy(*host_audio_dir));
  }
  return out;
}

std::vector<std::string> daemon_command_line(const manifest::LaunchManifest& manifest,
                                             const std::vector<std::string>& args) {
  std::vector<std::string> out;
  out.reserve(args.size() + 1);
  out.push_back(manifest.daemon_binary);
  out.insert(out.end(), args.begin(), args.end());
  return out;
}

Status runner_start_backend(const manifest::LaunchManifest& manifest, const std::vector<std::string>& command,
                            const BackendContext& context) {
  return runner_start_backend(manifest, command, context, std::nullopt);
}

Status runner_start_backend(const manifest::LaunchManifest& manifest, const std::vector<std::string>& command,
                            const BackendContext& context, std::optional<EscapeDecision> decision) {
  if (command.empty()) return fail(ErrorKind::InvalidInput, "empty daemon command line");
  std::string log_file = fmt::format("{}/launcher-daemon.log", manifest.session_dir);
  auto wrapped = runner_log_sink_command(manifest, log_file, command.front(),
                                         std::vector<std::string>(command.begin() + 1, command.end()));
  if (!wrapped) return std::unexpected(std::move(wrapped.error()));
  if (!decision) decision = backend_systemd_escape_decision(manifest.remote_root, context.env);

  const bool flatpak = context.env.flatpak_mode();
  if (flatpak || !decision->unit) {
    if (decision->reason.find("freezable") != std::string::npos) log::warning(decision->reason);
  } else {
    switch (start_as_user_unit(*decision->unit, decision->reason, manifest, *wrapped, context.env)) {
      case UnitStart::Started: return {};  // the daemon inside the unit is recorded from its pid file
      case UnitStart::Terminated:
        return fail(ErrorKind::Interrupted, "termination requested while starting the backend as a user unit");
      case UnitStart::Fallback: break;
    }
  }

  std::vector<std::string> argv = {"setsid"};
  argv.insert(argv.end(), wrapped->begin(), wrapped->end());
  SpawnRequest detached{.argv = std::move(argv),
                        .environment = context.env.with_session_env(manifest.env),
                        .stdout_mode = StdioMode::Null,
                        .stderr_mode = StdioMode::Null};
  // Recorded at once in every mode, so that a stop finds it before its pid file is read (the
  // termination request that ends a start-up then ends it too); the daemon the pid file names is
  // recorded as well once it answers.
  return runner_spawn_recorded(manifest, detached, "spawn daemon via setsid", context.clock);
}

namespace {

SpawnRequest captured_request(const std::vector<std::string>& command, const manifest::EnvList& session_env,
                              const ProcessEnv& env) {
  return {.argv = command,
          .environment = env.with_session_env(session_env),
          .stdin_mode = StdioMode::Null,
          .stdout_mode = StdioMode::Capture,
          .stderr_mode = StdioMode::Capture};
}

}  // namespace

Result<CapturedOutput> runner_run_captured(const std::vector<std::string>& command,
                                           const manifest::EnvList& session_env, const ProcessEnv& env,
                                           std::chrono::milliseconds bound) {
  if (command.empty()) return fail(ErrorKind::InvalidInput, "empty command line");
  SpawnRequest request = captured_request(command, session_env, env);
  request.time_limit = bound;
  auto done = run_process(request);
  if (!done) return std::unexpected(bounded_run_error(command.front(), std::move(done.error()), bound));
  return done;
}

Result<CapturedOutput> runner_run_captured(const std::vector<std::string>& command,
                                           const manifest::EnvList& session_env, const ProcessEnv& env,
                                           const ProgressWatch& watch) {
  if (command.empty()) return fail(ErrorKind::InvalidInput, "empty command line");
  auto done = run_process(captured_request(command, session_env, env), watch);
  // The quiet limit's own error names what stalled; the others are worded as for a bound.
  if (!done && done.error().kind == ErrorKind::TimedOut) return done;
  if (!done) return std::unexpected(bounded_run_error(command.front(), std::move(done.error()), watch.quiet_limit));
  return done;
}

Result<std::string> runner_run_command_checked(const std::vector<std::string>& command,
                                               const manifest::EnvList& session_env, const ProcessEnv& env,
                                               std::chrono::milliseconds bound) {
  auto done = runner_run_captured(command, session_env, env, bound);
  if (!done) return std::unexpected(std::move(done.error()));
  if (!done->success()) {
    return fail(fmt::format("{} exited {}: {}", command.front(), wait_status_text(done->wait_status),
                            utf8_lossy(done->err)));
  }
  return utf8_lossy(done->out);
}

std::string remote_profile_from_env(const manifest::LaunchManifest& manifest) {
  for (const manifest::EnvEntry& e : manifest.env) {
    if (e.name == "KORVO_REMOTE_PROFILE" && !trim_unicode_whitespace(e.value).empty()) return e.value;
  }
  return "remote";
}

}  // namespace korvo::runner
