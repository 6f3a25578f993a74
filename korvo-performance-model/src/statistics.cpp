#include "korvo/performance_model/statistics.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace korvo::performance_model {

std::uint32_t nearest_rank(std::span<const std::uint32_t> sorted, std::uint64_t percent) {
  // ceil(n * p / 100), held at the largest value rather than wrapped.
  std::uint64_t rank = saturating_add(saturating_mul(sorted.size(), percent), 99) / 100;
  std::uint64_t index = rank == 0 ? 0 : rank - 1;
  return sorted[std::min<std::uint64_t>(index, sorted.size() - 1)];
}

FrameIntervalStatistics compute_percentiles_u32(std::span<const std::uint32_t> intervals_us) {
  FrameIntervalStatistics out;
  if (intervals_us.empty()) return out;
  std::vector<std::uint32_t> sorted(intervals_us.begin(), intervals_us.end());
  std::sort(sorted.begin(), sorted.end());

  std::uint64_t total = 0;
  for (std::uint32_t interval : sorted) total = saturating_add(total, interval);

  out.frame_time_p50_us = nearest_rank(sorted, 50);
  out.frame_time_p95_us = nearest_rank(sorted, 95);
  out.frame_time_p99_us = nearest_rank(sorted, 99);
  out.frame_time_max_us = sorted.back();
  if (total > 0) out.average_fps_milli = saturating_mul(sorted.size(), 1'000'000'000) / total;
  if (*out.frame_time_p99_us > 0) out.one_percent_low_fps_milli = std::uint32_t{1'000'000'000} / *out.frame_time_p99_us;
  return out;
}

std::string fixed_decimals(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals); }

}  // namespace korvo::performance_model
