#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "korvo/performance_model/statistics.hpp"

namespace korvo::performance_model {
void PrintTo(const FrameIntervalStatistics& s, std::ostream* os) {
  auto field = [os](const char* name, auto v) {
    *os << name << '=';
    if (v) *os << *v; else *os << '-';
    *os << ' ';
  };
  field("avg", s.average_fps_milli);
  field("low", s.one_percent_low_fps_milli);
  field("p50", s.frame_time_p50_us);
  field("p95", s.frame_time_p95_us);
  field("p99", s.frame_time_p99_us);
  field("max", s.frame_time_max_us);
}
}  // namespace korvo::performance_model

namespace {

using korvo::performance_model::compute_percentiles_u32;
using korvo::performance_model::FrameIntervalStatistics;

std::vector<std::uint32_t> repeated(std::size_t count, std::uint32_t value, std::vector<std::uint32_t> tail = {}) {
  std::vector<std::uint32_t> out(count, value);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

struct SeriesCase {
  const char* name;
  std::vector<std::uint32_t> intervals;
  FrameIntervalStatistics expected;
};

// Figures worked out by hand: average = n * 1e9 / sum, low = 1e9 / p99, ranks ceil(n * p / 100).
TEST(FrameIntervalStatistics, HandComputedSeries) {
  const std::vector<SeriesCase> cases = {
      {"empty", {}, {}},
      {"one interval", {5}, {200000000, 200000000, 5, 5, 5, 5}},
      {"four unsorted", {16000, 17000, 15000, 50000}, {40816, 20000, 16000, 50000, 50000, 50000}},
      {"hundred equal", repeated(100, 16667), {59998, 59998, 16667, 16667, 16667, 16667}},
      // The 99th of 100 is still a short interval; a second long one moves it.
      {"one long of hundred", repeated(99, 10000, {100000}), {91743, 100000, 10000, 10000, 10000, 100000}},
      {"two long of hundred", repeated(98, 10000, {100000, 100000}), {84745, 10000, 10000, 10000, 100000, 100000}},
      {"all zero", {0, 0, 0}, {std::nullopt, std::nullopt, 0, 0, 0, 0}},
      {"largest intervals", {0xFFFFFFFFu, 0xFFFFFFFFu}, {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compute_percentiles_u32(c.intervals), c.expected);
  }
}

TEST(FrameIntervalStatistics, OrderOfInputDoesNotMatterAndInputIsKept) {
  std::vector<std::uint32_t> intervals = {9, 1, 8, 2, 7, 3, 6, 4, 5, 10};
  const auto copy = intervals;
  const auto forward = compute_percentiles_u32(intervals);
  EXPECT_EQ(intervals, copy);
  std::sort(intervals.begin(), intervals.end());
  EXPECT_EQ(compute_percentiles_u32(intervals), forward);
  std::reverse(intervals.begin(), intervals.end());
  EXPECT_EQ(compute_percentiles_u32(intervals), forward);
  EXPECT_EQ(forward.frame_time_p50_us, 5u);
  EXPECT_EQ(forward.frame_time_p95_us, 10u);
}

TEST(PerformanceFigures, SumsOfPresentValuesSaturate) {
  using korvo::performance_model::sum_of_present;
  auto self = [](const std::optional<std::uint64_t>& v) { return v; };
  const std::vector<std::optional<std::uint64_t>> none = {std::nullopt, std::nullopt};
  EXPECT_EQ(sum_of_present(none, self), std::nullopt);
  const std::vector<std::optional<std::uint64_t>> some = {3, std::nullopt, 4};
  EXPECT_EQ(sum_of_present(some, self), 7u);
  const std::vector<std::optional<std::uint64_t>> huge = {std::numeric_limits<std::uint64_t>::max() - 1, 5};
  EXPECT_EQ(sum_of_present(huge, self), std::numeric_limits<std::uint64_t>::max());
}

TEST(PerformanceFigures, FixedDecimals) {
  using korvo::performance_model::fixed_decimals;
  EXPECT_EQ(fixed_decimals(59940 / 1000.0, 2), "59.94");
  EXPECT_EQ(fixed_decimals(60.0, 1), "60.0");
  EXPECT_EQ(fixed_decimals(0.125, 2), "0.12");  // exact tie: to even
  EXPECT_EQ(fixed_decimals(0.375, 2), "0.38");
  EXPECT_EQ(fixed_decimals(-42.5 / 1000.0, 1), "-0.0");
  EXPECT_EQ(fixed_decimals(123456789.0, 1), "123456789.0");
}

}  // namespace
