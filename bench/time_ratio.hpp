#pragma once

// The main of a benchmark whose target is a ratio of two wall times: the usual table, then one
// line "<label>: <subject / floor>x (target <target>x)" for each pair.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace korvo::bench {

// The names are the full run names ("name/iterations:15/...").
struct TimeRatio {
  std::string floor, subject, label;
  double target;
};

class TimeRatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit TimeRatioReporter(std::vector<TimeRatio> ratios) : ratios_(std::move(ratios)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const TimeRatio& ratio : ratios_) {
      const auto floor = times_.find(ratio.floor);
      const auto subject = times_.find(ratio.subject);
      if (floor != times_.end() && subject != times_.end() && floor->second > 0)
        std::printf("%s: %.2fx (target %gx)\n", ratio.label.c_str(), subject->second / floor->second, ratio.target);
    }
  }

 private:
  std::vector<TimeRatio> ratios_;
  std::map<std::string, double> times_;
};

inline int run_time_ratio_benchmarks(int argc, char** argv, std::vector<TimeRatio> ratios) {
  benchmark::Initialize(&argc, argv);
  TimeRatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// The same with the cases' repetitions run in random turns, so a busy spell on a shared machine
// falls on floor and subject alike; compare the "_median" runs.
inline int run_interleaved_time_ratio_benchmarks(int argc, char** argv, std::vector<TimeRatio> ratios) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
  int count = int(args.size());
  args.push_back(nullptr);
  return run_time_ratio_benchmarks(count, args.data(), std::move(ratios));
}

inline int run_time_ratio_benchmarks(int argc, char** argv, std::string floor, std::string subject,
                                     std::string label, double target) {
  return run_time_ratio_benchmarks(argc, argv,
                                   {{std::move(floor), std::move(subject), std::move(label), target}});
}

}  // namespace korvo::bench
