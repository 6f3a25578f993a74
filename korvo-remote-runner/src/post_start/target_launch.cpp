/*
 * Installs and launches a session's APK over one admin connection, times it and records what
 * happened. The package name comes from the install answer or, failing that, from the APK's
 * badging text. Once the name is known, each way out writes the timing document first; the memory
 * snapshot follows it, except after a failed launch request or a headless first-frame request.
 * Timing and snapshot trouble is only logged, so it does not change the returned status. A
 * separate path launches an already named package through the command-line client.
 */
#include "post_start/target_launch.hpp"

#include <sys/stat.h>

#include <algorithm>

#include <fmt/format.h>

#include "backend/backend_start.hpp"
#include "backend/daemon_client.hpp"
#include "korvo/protocol/json_error.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"
#include "post_start/benchmark_settings.hpp"
#include "post_start/startup_timing.hpp"

namespace korvo::runner {
namespace {

// The empty check is needed because all_of is true for an empty range. A hyphen is not accepted,
// so a name that passes cannot look like a command-line option.
bool valid_package_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
  });
}

// The double keeps fractions of a millisecond: 1500 microseconds give 1.5.
double elapsed_ms(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The package an APK holds, from the bundle's aapt2; its exit status is not looked at.
std::optional<std::string> package_from_apk(const manifest::LaunchManifest& manifest, const std::string& apk,
                                            const ProcessEnv& env) {
  auto badging = runner_run_captured({manifest.remote_root + "/host-tools/aapt2", "dump", "badging", apk}, manifest.env,
                                     env, runner_bounds(env).query);
  // Only a run that gave no result ends here; output from a tool that exited with an error is
  // still searched. The lossy conversion lets badging with stray bytes be parsed too.
  if (!badging) return std::nullopt;
  return aapt2_badging_package_name(utf8_lossy(badging->out));
}

}  // namespace

// Walks the text line by line without copying until a name is found. For example, "package:
// name='org.example.app' versionCode='7'" leaves "org.example.app' versionCode='7'" after the
// prefix, and the cut at the next quote gives org.example.app.
std::optional<std::string> aapt2_badging_package_name(std::string_view badging) {
  constexpr std::string_view kPackageLine = "package: name='";
  while (!badging.empty()) {
    std::size_t newline = badging.find('\n');
    std::string_view line = badging.substr(0, newline);
    // A last line without a newline empties the view, which ends the loop after that line is
    // handled.
    badging = newline == std::string_view::npos ? std::string_view{} : badging.substr(newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with(kPackageLine)) continue;
    std::string_view rest = line.substr(kPackageLine.size());
    std::size_t quote = rest.find('\'');
    // An empty name puts the closing quote at 0, and an unclosed one gives npos; both go on to the
    // next line.
    if (quote != std::string_view::npos && quote > 0) return std::string(rest.substr(0, quote));
  }
  return std::nullopt;
}

std::string benchmark_memory_output_path(const manifest::LaunchManifest& manifest, std::string_view phase) {
  return fmt::format("{}/benchmark/memory/{}.json", without_trailing_slashes(manifest.session_dir), phase);
}

std::vector<std::string> bench_memory_snapshot_command(const manifest::LaunchManifest& manifest, std::string_view phase,
                                                       std::string_view benchmark_id, std::string_view run_id,
                                                       std::uint32_t iteration) {
  // The tool's path must stay the first element, since the snapshot function checks
  // command.front() before running it. Each value is an element of its own, so spaces in the
  // session directory need no quoting here.
  return {fmt::format("{}/bin/korvo-bench", without_trailing_slashes(manifest.remote_root)),
          "snapshot-memory",
          "--session",
          manifest.session_dir,
          "--phase",
          std::string(phase),
          "--benchmark-id",
          std::string(benchmark_id),
          "--run-id",
          std::string(run_id),
          "--iteration",
          fmt::format("{}", iteration),
          "--target-profile",
          remote_profile_from_env(manifest),
          "--output",
          benchmark_memory_output_path(manifest, phase)};
}

void runner_benchmark_memory_snapshot(const manifest::LaunchManifest& manifest, const ProcessEnv& env) {
  constexpr std::string_view kPhase = "settled_idle";
  BenchmarkSettings settings = benchmark_settings_from_env(manifest);
  auto command = bench_memory_snapshot_command(manifest, kPhase, settings.benchmark_id, settings.run_id,
                                               settings.iteration);
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file passes, while a directory or a
  // dangling link counts as missing.
  if (::stat(command.front().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    log::warn("benchmark snapshot skipped; missing {}", command.front());
    return;
  }
  auto output = runner_run_command_checked(command, manifest.env, env, runner_bounds(env).query);
  if (!output) {
    log::warn("benchmark memory snapshot failed: {}", output.error().text);
    return;
  }
  log::write_stdout(*output);
  log::info("benchmark memory snapshot written to {}", benchmark_memory_output_path(manifest, kPhase));
}

Status runner_install_and_launch_target(const manifest::LaunchManifest& manifest, bool headless,
                                        const BackendContext& context) {
  if (!manifest.apk_path) return fail(ErrorKind::InvalidInput, "no apk to install");
  const std::string& apk = *manifest.apk_path;
  const RunnerBounds bounds = runner_bounds(context.env);
  auto admin = runner_bootstrap_exchange(manifest.control_socket_path, bounds);
  if (!admin) return fail(admin.error().kind, fmt::format("connect admin socket: {}", admin.error().text));
  BenchmarkSettings settings = benchmark_settings_from_env(manifest);

  std::optional<std::string> package;
  // A failed install is not final, because the app may still be launchable; only a package name
  // that cannot be found either way stops here. No timing document is written for failures up to
  // this point.
  if (auto installed = runner_admin_install_app(*admin, apk, bounds)) {
    log::write_stdout(fmt::format("installed {}\n", installed->package_name()));
    package = std::string(installed->package_name());
  } else {
    log::info("install reported an error (continuing): {}", installed.error().text);
    package = package_from_apk(manifest, apk, context.env);
    if (!package) return fail(ErrorKind::NotFound, "could not determine package name to launch");
  }

  StartupTiming timing;
  timing.benchmark_id = settings.benchmark_id;
  timing.run_id = settings.run_id;
  timing.iteration = settings.iteration;
  timing.target_profile = remote_profile_from_env(manifest);
  timing.package_name = *package;
  // The start and finish stamps come from the wall clock, while durations use the steady clock, so
  // a clock adjustment can make the two disagree.
  timing.started_at_unix_ms = context.clock.unix_ms();
  // Holds timing by reference, so it writes whatever has been filled in by the time it is called.
  // Each return below must call it first, or that run leaves no document.
  auto finish = [&] {
    timing.finished_at_unix_ms = context.clock.unix_ms();
    runner_write_startup_timing(manifest, timing);
  };

  // Taken after the install, so install time is in neither duration.
  const auto t0 = context.clock.now();
  auto launched = runner_admin_launch_app(*admin, *package, manifest.activity, headless, bounds);
  if (!launched) {
    timing.fail_with(fmt::format("launch admin request failed: {}", launched.error().text));
    finish();
    return fail(launched.error().kind, fmt::format("launch: {}", launched.error().text));
  }
  timing.durations_ms[std::string(kLaunchResponseDuration)] = elapsed_ms(t0, context.clock.now());
  timing.display_session_id = launched->display_session_id;
  timing.runtime_pid = launched->pid;
  log::write_stdout(fmt::format("launched {} pid={} session_id={}\n", *package, launched->pid,
                                launched->display_session_id));

  // Without a first-frame request the run passes as soon as the launch is answered, and only the
  // launch response duration is recorded.
  if (!settings.wait_for_first_frame) {
    finish();
    runner_benchmark_memory_snapshot(manifest, context.env);
    return {};
  }
  // Checked only after the launch, so the app has already been started when this error is
  // returned, and the document keeps its pid, session id and launch duration.
  if (headless) {
    constexpr std::string_view kHeadless = "first-frame benchmark requested for a headless launch";
    timing.fail_with(std::string(kHeadless));
    finish();
    return fail(ErrorKind::InvalidInput, std::string(kHeadless));
  }
  auto frame = runner_admin_wait_for_first_frame(*admin, launched->display_session_id, settings.first_frame_timeout_ms,
                                                 bounds);
  if (!frame) {
    std::string wait = fmt::format("wait for first frame: {}", frame.error().text);
    timing.fail_with(fmt::format("first-frame wait failed: {}", wait));
    finish();
    // The launch itself succeeded, so the memory snapshot is still attempted before the wait's
    // error is returned.
    runner_benchmark_memory_snapshot(manifest, context.env);
    return fail(frame.error().kind, fmt::format("first-frame wait failed: {}", wait));
  }
  // Both durations count from t0, not from each other: an answer after 400 ms and a frame after
  // 900 ms are recorded as 400 and 900.
  timing.durations_ms[std::string(kFirstFrameDuration)] = elapsed_ms(t0, context.clock.now());
  finish();
  runner_benchmark_memory_snapshot(manifest, context.env);
  return {};
}

Status runner_launch_package_via_cli(const manifest::LaunchManifest& manifest, std::string_view package,
                                     const ProcessEnv& env) {
  // Refused before any process starts; the name is quoted in the error so that odd characters stay
  // visible.
  if (!valid_package_name(package)) {
    return fail(ErrorKind::InvalidInput, fmt::format("invalid package name {}", protocol::debug_quoted(package)));
  }
  // Runs under the work bound, unlike the badging and snapshot commands, which use the query
  // bound.
  auto launched = runner_run_command_checked({manifest.launcher_cli_binary, "launch", std::string(package)},
                                             manifest.env, env, runner_bounds(env).work);
  if (!launched) return std::unexpected(std::move(launched.error()));
  return {};
}

}  // namespace korvo::runner
