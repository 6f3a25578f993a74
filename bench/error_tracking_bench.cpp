// The scrubber runs on every reported text, and the set-up call on every start of the command
// line; each is measured beside the floor it is compared with.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "korvo/error_tracking/error_tracking.hpp"
#include "korvo/error_tracking/scrub.hpp"

namespace {

const std::string message =
    "unexpected admin response: ProtocolMessage { id: 2, payload: AdminResponse { payload: "
    "LaunchedApp { package_name: \"com.example.game\", activation_token: Some(\"abc123\") } } } "
    "while reading /home/ann/.local/share/korvo/apps.json";

void copy_floor(benchmark::State& state) {
  for (auto _ : state) {
    std::string copy(message.size(), '\0');
    std::memcpy(copy.data(), message.data(), message.size());
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}
BENCHMARK(copy_floor);

void scrub_error_text(benchmark::State& state) {
  setenv("HOME", "/home/ann", 1);
  setenv(korvo::error_tracking::dsn_environment_variable, "https://k@reports.example/7", 1);
  for (auto _ : state) benchmark::DoNotOptimize(korvo::scrub_error_text(message));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}
BENCHMARK(scrub_error_text);

// What a start of the command line pays when the build has no endpoint.
void init_without_endpoint(benchmark::State& state) {
  setenv(korvo::error_tracking::dsn_environment_variable, "", 1);
  for (auto _ : state) benchmark::DoNotOptimize(korvo::init_error_tracking("launcher-cli"));
}
BENCHMARK(init_without_endpoint);

}  // namespace

BENCHMARK_MAIN();
