#pragma once

// Frame-rate figures from present intervals, and the saturating sums and fixed-decimal texts the
// performance reports print them with.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace korvo::performance_model {

// Named as the matching figures of a session summary. Every field is absent for no intervals;
// the rates are also absent where their divisor is 0.
struct FrameIntervalStatistics {
  std::optional<std::uint64_t> average_fps_milli;
  std::optional<std::uint64_t> one_percent_low_fps_milli;
  std::optional<std::uint32_t> frame_time_p50_us;
  std::optional<std::uint32_t> frame_time_p95_us;
  std::optional<std::uint32_t> frame_time_p99_us;
  std::optional<std::uint32_t> frame_time_max_us;
  friend bool operator==(const FrameIntervalStatistics&, const FrameIntervalStatistics&) = default;
};

// Intervals in microseconds, in any order; percentiles by nearest rank.
FrameIntervalStatistics compute_percentiles_u32(std::span<const std::uint32_t> intervals_us);

// The sample at the nearest rank of `percent` in an ascending, non-empty list.
std::uint32_t nearest_rank(std::span<const std::uint32_t> sorted, std::uint64_t percent);

constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = a + b;
  return sum < a ? std::numeric_limits<std::uint64_t>::max() : sum;
}

constexpr std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

// The saturating sum of the figures that are present; absent when none is.
template <class Range, class Figure>
std::optional<std::uint64_t> sum_of_present(const Range& items, Figure figure) {
  std::optional<std::uint64_t> total;
  for (const auto& item : items) {
    if (auto value = figure(item)) total = saturating_add(total.value_or(0), static_cast<std::uint64_t>(*value));
  }
  return total;
}

// `value` rounded to `decimals` places ("59.94"), without grouping; exact ties go to even.
std::string fixed_decimals(double value, int decimals);

}  // namespace korvo::performance_model
