#pragma once

// The texts and value trees of the performance reports, built from the daemon's records. Every
// text ends each of its lines with "\n", ready to print in one piece.

#include <optional>
#include <string>
#include <string_view>

#include "korvo/protocol/json_value.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/text_form.hpp"

namespace korvo::cli {

// "Running", "Completed", "Incomplete", "LaunchFailed".
std::string_view performance_session_status_label(protocol::PerformanceSessionStatus status);

// "id=… package=… display_session=… status=… started=… ended=… fps=…", without a line feed.
std::string format_performance_session_line(const protocol::PerformanceSessionRecord& record);

std::string format_performance_status(const protocol::PerformanceStatus& status);
std::string format_performance_show(const protocol::PerformanceSessionRecord& record);
// One poll of `live`: frame rate, frame time, CPU, memory, GPU, power and temperature.
std::string format_performance_live_line(const protocol::PerformanceLiveSnapshot& snapshot);

// Candidate minus baseline, each present only where both figures are.
struct PerformanceDeltas {
  std::optional<protocol::Int128> average_fps_milli;
  std::optional<protocol::Int128> one_percent_low_fps_milli;
  std::optional<protocol::Int128> frame_time_p95_us;
  std::optional<protocol::Int128> average_cpu_milli_percent;
  std::optional<protocol::Int128> peak_rss_kib;
  friend bool operator==(const PerformanceDeltas&, const PerformanceDeltas&) = default;
};
PerformanceDeltas performance_deltas(const protocol::PerformanceSummary& baseline,
                                     const protocol::PerformanceSummary& candidate);

std::string format_performance_compare(const protocol::PerformanceSessionRecord& baseline,
                                       const protocol::PerformanceSessionRecord& candidate);
// {"baseline", "candidate", "delta"}: generic objects, so every level lists its keys sorted.
protocol::JsonValue performance_compare_to_json_value(const protocol::PerformanceSessionRecord& baseline,
                                                      const protocol::PerformanceSessionRecord& candidate);

}  // namespace korvo::cli
