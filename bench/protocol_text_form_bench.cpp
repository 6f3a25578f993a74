// The text form of a few hundred records beside their compact JSON, and of a screenshot's bytes
// (every byte in decimal, nothing cut). Targets: the records' text form in at most three times
// the time of their JSON (it is the longer text, and only error paths write it); a 1 MiB byte
// list in under 20 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "korvo/protocol/json.hpp"
#include "korvo/protocol/text_form_codec.hpp"
#include "sample_types.hpp"

namespace {

using korvo::protocol::samples::Kitchen;

void BM_RecordsTextForm(benchmark::State& state) {
  const auto apps = korvo::protocol::samples::sample_apps(400);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = korvo::protocol::to_text_form(apps);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_RecordsJson(benchmark::State& state) {
  const auto apps = korvo::protocol::samples::sample_apps(400);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = korvo::protocol::to_json(apps);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_ScreenshotBytesTextForm(benchmark::State& state) {
  Kitchen k;
  k.bytes.resize(1 << 20);
  for (std::size_t i = 0; i < k.bytes.size(); ++i) k.bytes[i] = static_cast<std::uint8_t>(i * 131);
  for (auto _ : state) {
    std::string out = korvo::protocol::to_text_form(k);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * k.bytes.size()));
}

BENCHMARK(BM_RecordsTextForm);
BENCHMARK(BM_RecordsJson);
BENCHMARK(BM_ScreenshotBytesTextForm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
