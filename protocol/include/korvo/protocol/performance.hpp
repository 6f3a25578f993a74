/*
 * Holds the performance records as plain structs and pairs each with a Describe specialisation
 * that ties its members to JSON keys. Small records nest in larger ones by value: a summary sits
 * in a session record, and frame buckets and samples fill the live snapshot, the stored page and
 * the export document. A figure that may be missing is a std::optional, and its descriptor is
 * marked optional to match. The type list at the end hands the JSON code of all of them to one
 * source file, so a new record takes a struct, a Describe and an entry in that list.
 */
#pragma once

// What the daemon measures while an app runs on a display session: frame buckets, process and
// device samples, per-session summaries, and the state of capture. No member has a default: an
// absent figure stays absent, never zero.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

// Gives the reason why a metric has no figure; samples carry a list of these beside their optional
// members. The name is free text, so the compiler does not tie it to a member of the sample.
struct UnavailableMetric {
  std::string name;
  UnavailableReason reason = UnavailableReason::Unsupported;
  // Defaulted equality goes through the members in declaration order, so a new field takes part
  // without an edit here. An absent optional equals another absent one but never a present zero.
  // The same holds for the other records.
  friend bool operator==(const UnavailableMetric&, const UnavailableMetric&) = default;
};

struct PerformanceProcessIdentity {
  PerformanceProcessRole role = PerformanceProcessRole::Other;
  std::string label;
  std::uint32_t pid = 0;
  // Process ids are reused, so pid alone cannot tell an ended process from a later one with the
  // same number; the start time can, when it is present.
  std::optional<std::uint64_t> pid_start_time_ticks;
  // Optional here, while a frame bucket must name its session: a process need not belong to a
  // display session.
  std::optional<std::string> display_session_id;
  friend bool operator==(const PerformanceProcessIdentity&, const PerformanceProcessIdentity&) = default;
};

// One slice of a session's frame figures. The counts are not optional, so they have no way to say
// "unknown"; only the compositor's refresh time can be absent.
struct FramePerformanceBucket {
  std::string display_session_id;
  std::uint64_t bucket_index = 0;
  // The time that grows with the session has 64 bits, the length of one bucket 32, which is enough
  // for about 49.7 days in milliseconds.
  std::uint64_t elapsed_ms = 0;
  std::uint32_t duration_ms = 0;
  std::uint32_t frames_received = 0;
  std::uint32_t frames_submitted = 0;
  std::uint32_t frames_presented = 0;
  std::uint32_t frames_discarded = 0;
  std::uint32_t frames_dropped_before_decode = 0;
  std::uint32_t frames_represented = 0;
  std::uint32_t frames_zero_copy = 0;
  std::uint32_t interval_overflow_count = 0;
  // Single intervals rather than an average, because percentiles cannot be worked out from an
  // average. At 60 frames a second an interval is about 16,667.
  std::vector<std::uint32_t> present_intervals_us;
  // This and the three sums after it are totals, not means. They need 64 bits: 32 bits of
  // microseconds run out after about 71.6 minutes of summed work. A mean takes a division by a
  // frame count, which can be zero.
  std::uint64_t frame_read_sum_us = 0;
  std::uint64_t pixel_convert_sum_us = 0;
  std::uint64_t blit_sum_us = 0;
  std::uint64_t present_submit_sum_us = 0;
  // In nanoseconds, unlike the other times here: 60 Hz is about 16,666,667. Divide by 1,000 before
  // comparing it with present_intervals_us.
  std::optional<std::uint32_t> compositor_refresh_ns;
  // Nothing in the type ties this flag to compositor_refresh_ns, so test the optional itself
  // before reading it, even when the flag is true.
  bool compositor_feedback_available = false;
  friend bool operator==(const FramePerformanceBucket&, const FramePerformanceBucket&) = default;
};

// One reading of one process. Each figure can be missing on its own, so the presence of one says
// nothing about the next.
struct ProcessPerformanceSample {
  // Unix time is the clock this sample has in common with device samples; elapsed_ms is the field
  // it has in common with frame buckets. Keep both, or one of the two can no longer be lined up.
  std::uint64_t sampled_unix_ms = 0;
  std::uint64_t elapsed_ms = 0;
  // A sample can hold figures without an identity, so check this before reading role, label or
  // pid.
  std::optional<PerformanceProcessIdentity> identity;
  // Thousandths of a percent: 12,500 is 12.5 percent. An integer keeps equality exact.
  std::optional<std::uint32_t> cpu_milli_percent;
  std::optional<std::uint64_t> rss_kib;
  std::optional<std::uint64_t> pss_kib;
  // An amount of time, not a share, so it cannot be set directly against gpu_busy_percent of the
  // device sample.
  std::optional<std::uint64_t> gpu_engine_time_us;
  std::vector<UnavailableMetric> unavailable;
  friend bool operator==(const ProcessPerformanceSample&, const ProcessPerformanceSample&) = default;
};

// Figures of the whole machine, hence no process identity and no display session id.
struct DevicePerformanceSample {
  std::uint64_t sampled_unix_ms = 0;
  // "Some" is the term of Linux pressure stall information for the time in which at least one task
  // was stalled on the resource.
  std::optional<std::uint64_t> cpu_pressure_some_micros;
  std::optional<std::uint64_t> memory_pressure_some_micros;
  std::optional<std::uint64_t> io_pressure_some_micros;
  // Whole percent, unlike the processor figure of a process sample: 37 here corresponds to 37,000
  // there.
  std::optional<std::uint32_t> gpu_busy_percent;
  std::optional<std::uint32_t> gpu_clock_mhz;
  std::optional<std::uint32_t> cpu_clock_mhz;
  // Signed because a reading can lie below zero: 42,500 is 42.5 degrees and -5,000 is minus five.
  std::optional<std::int64_t> temperature_millicelsius;
  std::optional<std::uint64_t> power_microwatts;
  // Three states: unknown, false and true. Testing the optional only asks whether the answer is
  // known, and a present false passes that test, so read the value as well.
  std::optional<bool> throttled;
  std::vector<UnavailableMetric> unavailable;
  friend bool operator==(const DevicePerformanceSample&, const DevicePerformanceSample&) = default;
};

// The frame counts and dropped_observations are plain numbers; every average, percentile and peak
// is optional, because a session without samples has nothing to work them out from.
struct PerformanceSummary {
  std::uint64_t presented_frames = 0;
  std::uint64_t discarded_frames = 0;
  std::uint64_t received_frames = 0;
  // Thousandths of a frame per second: 59,940 is 59.94.
  std::optional<std::uint64_t> average_fps_milli;
  std::optional<std::uint64_t> one_percent_low_fps_milli;
  // Higher is worse here, the reverse of the frame rates above. A p95 of 20,000 means that about
  // 95 percent of the frame times were 20 ms or less.
  std::optional<std::uint32_t> frame_time_p50_us;
  std::optional<std::uint32_t> frame_time_p95_us;
  std::optional<std::uint32_t> frame_time_p99_us;
  std::optional<std::uint32_t> frame_time_max_us;
  std::optional<std::uint32_t> average_cpu_milli_percent;
  // In KiB like the process samples: 524,288 is 512 MiB.
  std::optional<std::uint64_t> peak_rss_kib;
  std::optional<std::uint64_t> peak_pss_kib;
  std::optional<std::uint32_t> average_gpu_busy_percent;
  // Millionths of a watt: 3,500,000 is 3.5 W.
  std::optional<std::uint64_t> average_power_microwatts;
  std::optional<std::int64_t> peak_temperature_millicelsius;
  // Counts observations, not frames; frames have discarded_frames.
  std::uint64_t dropped_observations = 0;
  friend bool operator==(const PerformanceSummary&, const PerformanceSummary&) = default;
};

// Carries two ids that are not interchangeable: stored samples are requested by the number, live
// figures by the text of the display session.
struct PerformanceSessionRecord {
  std::uint64_t performance_session_id = 0;
  std::string display_session_id;
  std::string package_name;
  std::optional<std::string> version_name;
  std::optional<std::uint64_t> version_code;
  std::optional<std::string> apk_sha256;
  std::uint64_t started_unix_ms = 0;
  std::optional<std::uint64_t> ended_unix_ms;  // absent while no end is recorded
  // The type does not tie status to ended_unix_ms, so code that fills a record has to set each of
  // them.
  PerformanceSessionStatus status = PerformanceSessionStatus::Running;
  // Detailed capture has its own start and end, apart from those of the session. There is room for
  // one span only.
  std::optional<std::uint64_t> detailed_started_unix_ms;
  std::optional<std::uint64_t> detailed_ended_unix_ms;
  PerformanceSummary summary;
  friend bool operator==(const PerformanceSessionRecord&, const PerformanceSessionRecord&) = default;
};

struct PerformanceStatus {
  bool enabled = false;
  std::uint64_t max_database_bytes = 0;
  std::uint64_t used_database_bytes = 0;
  // Held apart from enabled, so that capture which is on but not being stored can be told from
  // capture which is off.
  bool persistence_suspended = false;
  std::uint32_t active_sessions = 0;
  // Room for one id, so the status can name at most one display session under detailed capture.
  std::optional<std::string> detailed_display_session_id;
  std::uint64_t dropped_observations = 0;
  friend bool operator==(const PerformanceStatus&, const PerformanceStatus&) = default;
};

// Every part may be missing or empty on its own, so a snapshot can be given before the first
// sample has come in.
struct PerformanceLiveSnapshot {
  std::optional<PerformanceSessionRecord> session;
  std::optional<FramePerformanceBucket> latest_frame;
  // Tell the entries apart by identity, not by their position in the list.
  std::vector<ProcessPerformanceSample> latest_processes;
  std::optional<DevicePerformanceSample> latest_device;
  friend bool operator==(const PerformanceLiveSnapshot&, const PerformanceLiveSnapshot&) = default;
};

// One page of a session's stored observations; a client asks again from next_offset until a page
// comes without one.
struct PerformanceSamplePage {
  std::uint64_t performance_session_id = 0;
  // Absence ends the paging, not zero: zero is itself an offset, the one that reads from the
  // start.
  std::optional<std::uint64_t> next_offset;
  // The three lists may differ in length, and equal positions in them do not belong together;
  // match entries by their time members.
  std::vector<FramePerformanceBucket> frame_buckets;
  std::vector<ProcessPerformanceSample> process_samples;
  std::vector<DevicePerformanceSample> device_samples;
  friend bool operator==(const PerformanceSamplePage&, const PerformanceSamplePage&) = default;
};

// The file the performance export writes (indented); nothing reads it back.
struct PerformanceExportDocument {
  // A document built without touching this member states version 1.
  std::uint32_t schema_version = 1;
  PerformanceSessionRecord session;
  std::vector<FramePerformanceBucket> frame_buckets;
  std::vector<ProcessPerformanceSample> process_samples;
  std::vector<DevicePerformanceSample> device_samples;
  friend bool operator==(const PerformanceExportDocument&, const PerformanceExportDocument&) = default;
};

// All the specialisations below are built like this one: the record's name as text, then a key and
// a member pointer for each field. The key is a literal of its own, so renaming a C++ field leaves
// the JSON alone, while editing the literal changes it. The tuple is written by hand, so a field
// added to a struct needs an entry here too.
template <>
struct Describe<UnavailableMetric> {
  using T = UnavailableMetric;
  static constexpr std::string_view name = "UnavailableMetric";
  static constexpr auto members = std::tuple{required("name", &T::name), required("reason", &T::reason)};
};

template <>
struct Describe<PerformanceProcessIdentity> {
  using T = PerformanceProcessIdentity;
  static constexpr std::string_view name = "PerformanceProcessIdentity";
  static constexpr auto members = std::tuple{
      required("role", &T::role), required("label", &T::label), required("pid", &T::pid),
      optional("pid_start_time_ticks", &T::pid_start_time_ticks),
      optional("display_session_id", &T::display_session_id)};
};

template <>
struct Describe<FramePerformanceBucket> {
  using T = FramePerformanceBucket;
  static constexpr std::string_view name = "FramePerformanceBucket";
  // An empty present_intervals_us is still a required member: no intervals is an empty list, not a
  // missing key.
  static constexpr auto members = std::tuple{
      required("display_session_id", &T::display_session_id),
      required("bucket_index", &T::bucket_index),
      required("elapsed_ms", &T::elapsed_ms),
      required("duration_ms", &T::duration_ms),
      required("frames_received", &T::frames_received),
      required("frames_submitted", &T::frames_submitted),
      required("frames_presented", &T::frames_presented),
      required("frames_discarded", &T::frames_discarded),
      required("frames_dropped_before_decode", &T::frames_dropped_before_decode),
      required("frames_represented", &T::frames_represented),
      required("frames_zero_copy", &T::frames_zero_copy),
      required("interval_overflow_count", &T::interval_overflow_count),
      required("present_intervals_us", &T::present_intervals_us),
      required("frame_read_sum_us", &T::frame_read_sum_us),
      required("pixel_convert_sum_us", &T::pixel_convert_sum_us),
      required("blit_sum_us", &T::blit_sum_us),
      required("present_submit_sum_us", &T::present_submit_sum_us),
      optional("compositor_refresh_ns", &T::compositor_refresh_ns),
      required("compositor_feedback_available", &T::compositor_feedback_available)};
};

template <>
struct Describe<ProcessPerformanceSample> {
  using T = ProcessPerformanceSample;
  static constexpr std::string_view name = "ProcessPerformanceSample";
  // What is known of every sample is required, the measured figures are optional. The unavailable
  // list is required because "nothing to explain" is an empty list.
  static constexpr auto members = std::tuple{
      required("sampled_unix_ms", &T::sampled_unix_ms),
      required("elapsed_ms", &T::elapsed_ms),
      optional("identity", &T::identity),
      optional("cpu_milli_percent", &T::cpu_milli_percent),
      optional("rss_kib", &T::rss_kib),
      optional("pss_kib", &T::pss_kib),
      optional("gpu_engine_time_us", &T::gpu_engine_time_us),
      required("unavailable", &T::unavailable)};
};

template <>
struct Describe<DevicePerformanceSample> {
  using T = DevicePerformanceSample;
  static constexpr std::string_view name = "DevicePerformanceSample";
  static constexpr auto members = std::tuple{
      required("sampled_unix_ms", &T::sampled_unix_ms),
      optional("cpu_pressure_some_micros", &T::cpu_pressure_some_micros),
      optional("memory_pressure_some_micros", &T::memory_pressure_some_micros),
      optional("io_pressure_some_micros", &T::io_pressure_some_micros),
      optional("gpu_busy_percent", &T::gpu_busy_percent),
      optional("gpu_clock_mhz", &T::gpu_clock_mhz),
      optional("cpu_clock_mhz", &T::cpu_clock_mhz),
      optional("temperature_millicelsius", &T::temperature_millicelsius),
      optional("power_microwatts", &T::power_microwatts),
      optional("throttled", &T::throttled),
      required("unavailable", &T::unavailable)};
};

template <>
struct Describe<PerformanceSummary> {
  using T = PerformanceSummary;
  static constexpr std::string_view name = "PerformanceSummary";
  static constexpr auto members = std::tuple{
      required("presented_frames", &T::presented_frames),
      required("discarded_frames", &T::discarded_frames),
      required("received_frames", &T::received_frames),
      optional("average_fps_milli", &T::average_fps_milli),
      optional("one_percent_low_fps_milli", &T::one_percent_low_fps_milli),
      optional("frame_time_p50_us", &T::frame_time_p50_us),
      optional("frame_time_p95_us", &T::frame_time_p95_us),
      optional("frame_time_p99_us", &T::frame_time_p99_us),
      optional("frame_time_max_us", &T::frame_time_max_us),
      optional("average_cpu_milli_percent", &T::average_cpu_milli_percent),
      optional("peak_rss_kib", &T::peak_rss_kib),
      optional("peak_pss_kib", &T::peak_pss_kib),
      optional("average_gpu_busy_percent", &T::average_gpu_busy_percent),
      optional("average_power_microwatts", &T::average_power_microwatts),
      optional("peak_temperature_millicelsius", &T::peak_temperature_millicelsius),
      required("dropped_observations", &T::dropped_observations)};
};

template <>
struct Describe<PerformanceSessionRecord> {
  using T = PerformanceSessionRecord;
  static constexpr std::string_view name = "PerformanceSessionRecord";
  // The summary is required even while a session runs; figures that do not exist yet are absent
  // inside it.
  static constexpr auto members = std::tuple{
      required("performance_session_id", &T::performance_session_id),
      required("display_session_id", &T::display_session_id),
      required("package_name", &T::package_name),
      optional("version_name", &T::version_name),
      optional("version_code", &T::version_code),
      optional("apk_sha256", &T::apk_sha256),
      required("started_unix_ms", &T::started_unix_ms),
      optional("ended_unix_ms", &T::ended_unix_ms),
      required("status", &T::status),
      optional("detailed_started_unix_ms", &T::detailed_started_unix_ms),
      optional("detailed_ended_unix_ms", &T::detailed_ended_unix_ms),
      required("summary", &T::summary)};
};

template <>
struct Describe<PerformanceStatus> {
  using T = PerformanceStatus;
  static constexpr std::string_view name = "PerformanceStatus";
  static constexpr auto members = std::tuple{
      required("enabled", &T::enabled),
      required("max_database_bytes", &T::max_database_bytes),
      required("used_database_bytes", &T::used_database_bytes),
      required("persistence_suspended", &T::persistence_suspended),
      required("active_sessions", &T::active_sessions),
      optional("detailed_display_session_id", &T::detailed_display_session_id),
      required("dropped_observations", &T::dropped_observations)};
};

template <>
struct Describe<PerformanceLiveSnapshot> {
  using T = PerformanceLiveSnapshot;
  static constexpr std::string_view name = "PerformanceLiveSnapshot";
  // No processes is an empty list, so latest_processes is required; the other three parts can be
  // absent.
  static constexpr auto members = std::tuple{
      optional("session", &T::session), optional("latest_frame", &T::latest_frame),
      required("latest_processes", &T::latest_processes), optional("latest_device", &T::latest_device)};
};

template <>
struct Describe<PerformanceSamplePage> {
  using T = PerformanceSamplePage;
  static constexpr std::string_view name = "PerformanceSamplePage";
  static constexpr auto members = std::tuple{
      required("performance_session_id", &T::performance_session_id),
      optional("next_offset", &T::next_offset),
      required("frame_buckets", &T::frame_buckets),
      required("process_samples", &T::process_samples),
      required("device_samples", &T::device_samples)};
};

template <>
struct Describe<PerformanceExportDocument> {
  using T = PerformanceExportDocument;
  static constexpr std::string_view name = "PerformanceExportDocument";
  // Every member is required at this level; a figure can be absent only deeper down, inside the
  // nested records.
  static constexpr auto members = std::tuple{
      required("schema_version", &T::schema_version), required("session", &T::session),
      required("frame_buckets", &T::frame_buckets), required("process_samples", &T::process_samples),
      required("device_samples", &T::device_samples)};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_performance.cpp compiles.
#define KORVO_PROTOCOL_PERFORMANCE_TYPES(X)                     \
  X(korvo::protocol::UnavailableMetric)                         \
  X(std::vector<korvo::protocol::UnavailableMetric>)            \
  X(korvo::protocol::PerformanceProcessIdentity)                \
  X(std::optional<korvo::protocol::PerformanceProcessIdentity>) \
  X(korvo::protocol::FramePerformanceBucket)                    \
  X(std::vector<korvo::protocol::FramePerformanceBucket>)       \
  X(std::optional<korvo::protocol::FramePerformanceBucket>)     \
  X(korvo::protocol::ProcessPerformanceSample)                  \
  X(std::vector<korvo::protocol::ProcessPerformanceSample>)     \
  X(korvo::protocol::DevicePerformanceSample)                   \
  X(std::vector<korvo::protocol::DevicePerformanceSample>)      \
  X(std::optional<korvo::protocol::DevicePerformanceSample>)    \
  X(korvo::protocol::PerformanceSummary)                        \
  X(korvo::protocol::PerformanceSessionRecord)                  \
  X(std::vector<korvo::protocol::PerformanceSessionRecord>)     \
  X(std::optional<korvo::protocol::PerformanceSessionRecord>)   \
  X(korvo::protocol::PerformanceStatus)                         \
  X(korvo::protocol::PerformanceLiveSnapshot)                   \
  X(korvo::protocol::PerformanceSamplePage)                     \
  X(korvo::protocol::PerformanceExportDocument)
// Stands after the Describe specialisations because a specialisation has to be declared before its
// first use. It expands outside the namespace, hence the full names in the list. An entry must not
// hold a bare comma, since angle brackets do not stop the preprocessor from splitting it into two
// arguments.
KORVO_PROTOCOL_PERFORMANCE_TYPES(KORVO_JSON_EXTERN_TYPE)
