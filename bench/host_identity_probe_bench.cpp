// One host identity probe against a property program that answers at once (`echo` under the name
// `getprop`, so every first key answers), beside a floor in the same run: starting, reading and
// reaping `/bin/true` as many times, as the probe starts its programs. Target: within 1.5x.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_identity_probe.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/testing/scratch.hpp"
#include "time_ratio.hpp"

namespace {

// The six product rows, each answered by its first key.
constexpr int runs_per_probe = 6;

korvo::testing::TempDir& bin() {
  static korvo::testing::TempDir dir;
  static const bool linked = [] {
    std::filesystem::create_symlink("/bin/echo", dir.path / "getprop");
    return true;
  }();
  (void)linked;
  return dir;
}

void BM_Probe(benchmark::State& state) {
  const korvo::launcher::HostIdentitySources sources{
      bin() / "no-model", {"getprop"}, std::vector<std::string>{"PATH=" + bin().str()}};
  for (auto _ : state) {
    auto found = korvo::launcher::probe_host_device_identity(sources);
    if (!found) state.SkipWithError("the probe found nothing");
    benchmark::DoNotOptimize(found);
  }
}

void BM_SpawnFloor(benchmark::State& state) {
  const std::vector<std::string> environment{"PATH=" + bin().str()};
  for (auto _ : state) {
    for (int i = 0; i < runs_per_probe; ++i) {
      auto run = korvo::run_process({.argv = {"/bin/true", "ro.product.vendor.model"},
                                     .environment = environment,
                                     .stdin_mode = korvo::StdioMode::Null,
                                     .stdout_mode = korvo::StdioMode::Capture,
                                     .stderr_mode = korvo::StdioMode::Null,
                                     .time_limit = korvo::launcher::property_query_time_limit});
      benchmark::DoNotOptimize(run);
    }
  }
}

BENCHMARK(BM_Probe)->Iterations(50);
BENCHMARK(BM_SpawnFloor)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  return korvo::bench::run_time_ratio_benchmarks(argc, argv, "BM_SpawnFloor/iterations:50", "BM_Probe/iterations:50",
                                                 "host identity probe / spawn floor", 1.5);
}
