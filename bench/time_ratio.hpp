#pragma once

// The main of a benchmark whose target is a ratio of two wall times: the usual table, then one
// line "<label>: <subject / floor>x (target <target>x)".

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace korvo::bench {

class TimeRatioReporter : public benchmark::ConsoleReporter {
 public:
  TimeRatioReporter(std::string floor, std::string subject, std::string label, double target)
      : floor_(std::move(floor)), subject_(std::move(subject)), label_(std::move(label)), target_(target) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto floor = times_.find(floor_);
    const auto subject = times_.find(subject_);
    if (floor != times_.end() && subject != times_.end() && floor->second > 0)
      std::printf("%s: %.2fx (target %.1fx)\n", label_.c_str(), subject->second / floor->second, target_);
  }

 private:
  std::string floor_, subject_, label_;
  double target_;
  std::map<std::string, double> times_;
};

// Runs the registered benchmarks; the names are the full run names ("name/iterations:15/...").
inline int run_time_ratio_benchmarks(int argc, char** argv, std::string floor, std::string subject,
                                     std::string label, double target) {
  benchmark::Initialize(&argc, argv);
  TimeRatioReporter reporter(std::move(floor), std::move(subject), std::move(label), target);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace korvo::bench
