#pragma once

// Each case's real and CPU time per iteration for a closing summary line: the median of its
// repetitions under --benchmark_repetitions, else its one run's. A reporter that kept the last
// run of a name would take the repetitions' last aggregate (the spread, or the coefficient of
// variation) for the time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvo::bench {

struct CaseTime {
  double real = 0;
  double cpu = 0;
};

class CaseMedians {
 public:
  using Run = benchmark::BenchmarkReporter::Run;

  // Takes the measured runs; the aggregates are left out, being made from the same runs.
  void add(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      auto& times = cases_[run.run_name.function_name];
      times.real.push_back(run.GetAdjustedRealTime());
      times.cpu.push_back(run.GetAdjustedCPUTime());
    }
  }

  // By the case's function name ("runner_startup").
  std::optional<CaseTime> median(const std::string& name) const {
    const auto found = cases_.find(name);
    if (found == cases_.end() || found->second.real.empty()) return std::nullopt;
    return CaseTime{median_of(found->second.real), median_of(found->second.cpu)};
  }

 private:
  static double median_of(std::vector<double> values) {
    std::ranges::sort(values);
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  struct Times {
    std::vector<double> real, cpu;
  };
  std::map<std::string, Times> cases_;
};

}  // namespace korvo::bench
