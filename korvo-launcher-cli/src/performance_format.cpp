/*
 * Builds the performance reports as strings and JSON values from records already fetched; it
 * prints nothing and keeps no state. The session line is the shared piece: show and compare embed
 * it, so a change to it shows in those reports as well as in the list. The text and JSON forms of
 * a comparison both take their figures from performance_deltas and differ only in how they write
 * them. A figure that is absent stays absent through the arithmetic and is never replaced by zero.
 */
#include "performance_format.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <iterator>
#include <limits>

#include "korvo/performance_model/statistics.hpp"
#include "korvo/protocol/performance_values.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

using korvo::performance_model::fixed_decimals;
using protocol::Int128;
using protocol::text_form;

constexpr std::string_view not_available = "N/A";

// value ÷ divisor with `decimals` places, or N/A for an absent value.
template <class T>
std::string scaled(const std::optional<T>& value, double divisor, int decimals) {
  // An absent figure must not look like a measured zero. A present one is brought to its unit:
  // 59940 thousandths over 1000 with two places is 59.94.
  if (!value) return std::string(not_available);
  return fixed_decimals(static_cast<double>(*value) / divisor, decimals);
}

// Both sides are widened before the subtraction, since unsigned values would wrap: 58000 against a
// baseline of 60000 must give -2000. If either side is absent there is no difference to report.
template <class T>
std::optional<Int128> difference(const std::optional<T>& baseline, const std::optional<T>& candidate) {
  if (!baseline || !candidate) return std::nullopt;
  return static_cast<Int128>(*candidate) - static_cast<Int128>(*baseline);
}

// A difference of two u64 can pass either 64-bit range by one bit; only then does it become the
// nearest float, still a JSON number.
protocol::JsonValue delta_value(const std::optional<Int128>& delta) {
  if (!delta) return nullptr;
  // The difference of two unsigned 64-bit figures is at most 2^64 - 1, so one that is not negative
  // fits exactly. Negative ones stay exact down to -2^63, and an absent one has already become
  // null.
  if (*delta >= 0) return static_cast<std::uint64_t>(*delta);
  if (*delta >= std::numeric_limits<std::int64_t>::min()) return static_cast<std::int64_t>(*delta);
  return static_cast<double>(*delta);
}

}  // namespace

std::string_view performance_session_status_label(protocol::PerformanceSessionStatus status) {
  return protocol::variant_name(status);
}

// A session without an end time shows - for ended. The frame rate is stored in thousandths and
// printed with two decimals, or as N/A when absent.
std::string format_performance_session_line(const protocol::PerformanceSessionRecord& r) {
  return fmt::format("id={} package={} display_session={} status={} started={} ended={} fps={}",
                     r.performance_session_id, shown(r.package_name), shown(r.display_session_id),
                     performance_session_status_label(r.status), r.started_unix_ms,
                     r.ended_unix_ms ? fmt::to_string(*r.ended_unix_ms) : std::string("-"),
                     scaled(r.summary.average_fps_milli, 1000.0, 2));
}

std::string format_performance_status(const protocol::PerformanceStatus& s) {
  return fmt::format(
      "enabled={}\nactive_sessions={}\ndatabase_bytes={}/{}\npersistence_suspended={}\ndetailed_session={}\n"
      "dropped_observations={}\n",
      s.enabled, s.active_sessions, s.used_database_bytes, s.max_database_bytes, s.persistence_suspended,
      shown(s.detailed_display_session_id.value_or("-")), s.dropped_observations);
}

// Adds the line feed that the session line lacks. Frame times stay in whole microseconds, while
// the low frame rate is scaled from thousandths like the average.
std::string format_performance_show(const protocol::PerformanceSessionRecord& record) {
  const auto& s = record.summary;
  return fmt::format("{}\nframes={} discarded={} p50_us={} p95_us={} p99_us={} one_percent_low_fps={}\n",
                     format_performance_session_line(record), s.presented_frames, s.discarded_frames,
                     text_form(s.frame_time_p50_us), text_form(s.frame_time_p95_us), text_form(s.frame_time_p99_us),
                     scaled(s.one_percent_low_fps_milli, 1000.0, 2));
}

// Every field falls back on its own, so a snapshot with no frame, process or device data still
// gives a line with the same fields in the same order.
std::string format_performance_live_line(const protocol::PerformanceLiveSnapshot& snapshot) {
  using korvo::performance_model::sum_of_present;
  std::string fps(not_available);
  std::string p95(not_available);
  if (const auto& frame = snapshot.latest_frame) {
    // A zero duration would divide by zero, so the rate stays N/A while the percentile below is
    // still worked out. 30 frames in 500 ms give 60.0.
    if (frame->duration_ms != 0) {
      fps = fixed_decimals(static_cast<double>(frame->frames_presented) * 1000.0 / frame->duration_ms, 1);
    }
    // The intervals are in microseconds and the field in milliseconds, so 16667 prints as 16.67.
    p95 = scaled(performance_model::compute_percentiles_u32(frame->present_intervals_us).frame_time_p95_us,
                 1000.0, 2);
  }
  const auto& processes = snapshot.latest_processes;
  auto cpu = sum_of_present(processes, [](const auto& p) { return p.cpu_milli_percent; });
  auto rss = sum_of_present(processes, [](const auto& p) { return p.rss_kib; });
  const auto& device = snapshot.latest_device;
  std::string gpu(not_available);
  // Two things can be absent, the device sample and the GPU figure inside it, and the sample must
  // be tested first.
  if (device && device->gpu_busy_percent) gpu = fmt::format("{}%", *device->gpu_busy_percent);
  // The percent sign is joined only to a real CPU figure, so N/A stands alone. Units change here:
  // KiB over 1024 is MiB, and 3,250,000 microwatts are 3.25 W.
  return fmt::format("fps={} p95_ms={} cpu={} rss_mib={} gpu={} power_w={} temp_c={}\n", fps, p95,
                     cpu ? scaled(cpu, 1000.0, 1) + "%" : std::string(not_available), scaled(rss, 1024.0, 1),
                     gpu,
                     scaled(device ? device->power_microwatts : std::nullopt, 1e6, 2),
                     scaled(device ? device->temperature_millicelsius : std::nullopt, 1000.0, 1));
}

// The values fill PerformanceDeltas by position and all five have the same type, so a swapped pair
// would compile and put figures under the wrong names. Keep this order equal to the order of the
// fields.
PerformanceDeltas performance_deltas(const protocol::PerformanceSummary& b, const protocol::PerformanceSummary& c) {
  return {difference(b.average_fps_milli, c.average_fps_milli),
          difference(b.one_percent_low_fps_milli, c.one_percent_low_fps_milli),
          difference(b.frame_time_p95_us, c.frame_time_p95_us),
          difference(b.average_cpu_milli_percent, c.average_cpu_milli_percent),
          difference(b.peak_rss_kib, c.peak_rss_kib)};
}

// The deltas are printed in their stored units, not scaled like the session lines above them: a
// drop from 60.00 to 58.00 fps is a delta of -2000. A negative rate means a slower candidate, but
// a negative frame time a faster one.
std::string format_performance_compare(const protocol::PerformanceSessionRecord& baseline,
                                       const protocol::PerformanceSessionRecord& candidate) {
  auto d = performance_deltas(baseline.summary, candidate.summary);
  return fmt::format(
      "baseline: {}\ncandidate: {}\ndelta: fps_milli={} low_1pct_milli={} p95_us={} cpu_milli_percent={} "
      "rss_kib={}\n",
      format_performance_session_line(baseline), format_performance_session_line(candidate),
      text_form(d.average_fps_milli), text_form(d.one_percent_low_fps_milli), text_form(d.frame_time_p95_us),
      text_form(d.average_cpu_milli_percent), text_form(d.peak_rss_kib));
}

protocol::JsonValue performance_compare_to_json_value(const protocol::PerformanceSessionRecord& baseline,
                                                      const protocol::PerformanceSessionRecord& candidate) {
  auto d = performance_deltas(baseline.summary, candidate.summary);
  auto delta = protocol::JsonValue::object();
  // All five keys are set in every case; a delta that could not be formed is null, so a reader
  // need not test whether the key exists.
  delta.set("average_fps_milli", delta_value(d.average_fps_milli));
  delta.set("one_percent_low_fps_milli", delta_value(d.one_percent_low_fps_milli));
  delta.set("frame_time_p95_us", delta_value(d.frame_time_p95_us));
  delta.set("average_cpu_milli_percent", delta_value(d.average_cpu_milli_percent));
  delta.set("peak_rss_kib", delta_value(d.peak_rss_kib));
  auto out = protocol::JsonValue::object();
  out.set("baseline", protocol::performance_session_record_to_json_value(baseline));
  out.set("candidate", protocol::performance_session_record_to_json_value(candidate));
  out.set("delta", std::move(delta));
  return out;
}

}  // namespace korvo::cli
