#include "post_start/benchmark_settings.hpp"

#include <optional>
#include <string_view>

#include "korvo/support/decimal.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {
namespace {

// The first value of that name that is not blank, untrimmed.
std::optional<std::string_view> setting(const manifest::LaunchManifest& manifest, std::string_view name) {
  for (const manifest::EnvEntry& e : manifest.env) {
    if (e.name == name && !trim_unicode_whitespace(e.value).empty()) return e.value;
  }
  return std::nullopt;
}

}  // namespace

BenchmarkSettings benchmark_settings_from_env(const manifest::LaunchManifest& manifest) {
  BenchmarkSettings out;
  if (auto v = setting(manifest, "KORVO_REMOTE_BENCHMARK_ID")) out.benchmark_id = *v;
  if (auto v = setting(manifest, "KORVO_REMOTE_BENCHMARK_RUN_ID")) out.run_id = *v;
  if (auto v = setting(manifest, "KORVO_REMOTE_BENCHMARK_ITERATION")) {
    out.iteration = parse_unsigned_decimal<std::uint32_t>(*v).value_or(0);
  }
  if (auto v = setting(manifest, "KORVO_REMOTE_BENCHMARK_WAIT_FOR_FIRST_FRAME")) {
    out.wait_for_first_frame = *v == "1" || *v == "on" || *v == "yes" || *v == "true";
  }
  if (auto v = setting(manifest, "KORVO_REMOTE_BENCHMARK_FIRST_FRAME_TIMEOUT_MS")) {
    auto ms = parse_unsigned_decimal<std::uint64_t>(*v);
    if (ms && *ms != 0) out.first_frame_timeout_ms = *ms;
  }
  return out;
}

std::string startup_timing_path(const manifest::LaunchManifest& manifest) {
  std::string out(without_trailing_slashes(manifest.session_dir));
  out += "/benchmark/startup/timing.json";
  return out;
}

}  // namespace korvo::runner
