#pragma once

// The main of a benchmark whose target is a ratio of two wall times: the usual table, then one
// line "<label>: <subject / floor>x (target <target>x)" for each pair; for a pair of "_median"
// runs, with the spread of the repetitions' own ratios, taken in the order they ran.

#include <benchmark/benchmark.h>

#include <algorithm>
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
    for (const Run& run : runs) {
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      if (run.run_type == Run::RT_Iteration) repetitions_[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const TimeRatio& ratio : ratios_) {
      const auto floor = times_.find(ratio.floor);
      const auto subject = times_.find(ratio.subject);
      if (floor == times_.end() || subject == times_.end() || floor->second <= 0) continue;
      std::printf("%s: %.2fx (target %gx%s)\n", ratio.label.c_str(), subject->second / floor->second, ratio.target,
                  spread(ratio).c_str());
    }
  }

 private:
  // "; spread a-bx over n pairs", or nothing where the pair has no repetitions.
  std::string spread(const TimeRatio& ratio) const {
    constexpr std::string_view median = "_median";
    auto runs_of = [&](const std::string& name) -> const std::vector<double>* {
      if (!name.ends_with(median)) return nullptr;
      const auto found = repetitions_.find(name.substr(0, name.size() - median.size()));
      return found == repetitions_.end() ? nullptr : &found->second;
    };
    const auto* floor = runs_of(ratio.floor);
    const auto* subject = runs_of(ratio.subject);
    if (floor == nullptr || subject == nullptr) return "";
    std::vector<double> each;
    for (std::size_t i = 0; i < std::min(floor->size(), subject->size()); ++i)
      if ((*floor)[i] > 0) each.push_back((*subject)[i] / (*floor)[i]);
    if (each.empty()) return "";
    const auto [lo, hi] = std::ranges::minmax(each);
    char text[96];
    std::snprintf(text, sizeof text, "; spread %.2f-%.2fx over %zu pairs", lo, hi, each.size());
    return text;
  }

  std::vector<TimeRatio> ratios_;
  std::map<std::string, double> times_;
  std::map<std::string, std::vector<double>> repetitions_;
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
