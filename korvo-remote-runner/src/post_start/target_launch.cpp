#include "post_start/target_launch.hpp"

#include <sys/stat.h>

#include <algorithm>

#include <fmt/format.h>

#include "backend/backend_start.hpp"
#include "korvo/protocol/json_error.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "post_start/benchmark_settings.hpp"

namespace korvo::runner {
namespace {

bool valid_package_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
  });
}

}  // namespace

std::optional<std::string> aapt2_badging_package_name(std::string_view badging) {
  constexpr std::string_view kPackageLine = "package: name='";
  while (!badging.empty()) {
    std::size_t newline = badging.find('\n');
    std::string_view line = badging.substr(0, newline);
    badging = newline == std::string_view::npos ? std::string_view{} : badging.substr(newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with(kPackageLine)) continue;
    std::string_view rest = line.substr(kPackageLine.size());
    std::size_t quote = rest.find('\'');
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
  if (::stat(command.front().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    log::warn("benchmark snapshot skipped; missing {}", command.front());
    return;
  }
  auto output = runner_run_command_checked(command, manifest.env, env);
  if (!output) {
    log::warn("benchmark memory snapshot failed: {}", output.error().text);
    return;
  }
  log::write_stdout(*output);
  log::info("benchmark memory snapshot written to {}", benchmark_memory_output_path(manifest, kPhase));
}

Status runner_launch_package_via_cli(const manifest::LaunchManifest& manifest, std::string_view package,
                                     const ProcessEnv& env) {
  if (!valid_package_name(package)) {
    return fail(ErrorKind::InvalidInput, fmt::format("invalid package name {}", protocol::debug_quoted(package)));
  }
  auto launched = runner_run_command_checked({manifest.launcher_cli_binary, "launch", std::string(package)},
                                             manifest.env, env);
  if (!launched) return std::unexpected(std::move(launched.error()));
  return {};
}

}  // namespace korvo::runner
