// Reading and writing a list of a few hundred described records, beside RapidJSON's untyped DOM
// parse of the same bytes and the memory-copy floor. Target: typed reading at least half the
// DOM parse's speed, writing at least as fast as reading.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "korvo/protocol/json.hpp"
#include "sample_types.hpp"

namespace {

using korvo::protocol::samples::AppSummary;

const std::string& document() {
  static const std::string doc = korvo::protocol::to_json(korvo::protocol::samples::sample_apps(400));
  return doc;
}

void BM_ReadTyped(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto apps = korvo::protocol::read_json_document<std::vector<AppSummary>>(doc);
    if (!apps) state.SkipWithError(apps.error().text().c_str());
    benchmark::DoNotOptimize(apps);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_WriteTyped(benchmark::State& state) {
  const auto apps = korvo::protocol::samples::sample_apps(400);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = korvo::protocol::to_json(apps);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_RapidJsonDomParse(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(doc.data(), doc.size());
    if (d.HasParseError()) state.SkipWithError("rapidjson parse error");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_MemcpyFloor(benchmark::State& state) {
  const std::string& doc = document();
  std::string copy(doc.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), doc.data(), doc.size());
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

BENCHMARK(BM_ReadTyped);
BENCHMARK(BM_WriteTyped);
BENCHMARK(BM_RapidJsonDomParse);
BENCHMARK(BM_MemcpyFloor);

// Prints the ratios the targets are stated in after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (!run.aggregate_name.empty() && run.aggregate_name != "mean") continue;
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) rates_[run.run_name.function_name] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto rate = [&](const char* name) { return rates_.count(name) ? rates_[name] : 0.0; };
    const double read = rate("BM_ReadTyped"), write = rate("BM_WriteTyped"), dom = rate("BM_RapidJsonDomParse");
    std::printf("document: %zu bytes, 400 records\n", document().size());
    std::printf("typed read:  %8.1f MB/s = %.2fx RapidJSON DOM parse (target >= 0.5x)\n", read / 1e6, dom ? read / dom : 0);
    std::printf("typed write: %8.1f MB/s = %.2fx typed read (target >= 1x)\n", write / 1e6, read ? write / read : 0);
    std::printf("DOM parse:   %8.1f MB/s; memcpy floor %.1f MB/s\n", dom / 1e6, rate("BM_MemcpyFloor") / 1e6);
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
