#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "korvo/protocol/json_value.hpp"
#include "performance_format.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;

p::PerformanceSessionRecord session(std::uint64_t id) {
  p::PerformanceSessionRecord r;
  r.performance_session_id = id;
  r.display_session_id = "display-1";
  r.package_name = "com.example.game";
  r.started_unix_ms = 1700000000000;
  r.status = p::PerformanceSessionStatus::Completed;
  r.summary.presented_frames = 3600;
  r.summary.discarded_frames = 2;
  return r;
}

TEST(PerformanceFormat, SessionLine) {
  auto r = session(7);
  EXPECT_EQ(format_performance_session_line(r),
            "id=7 package=com.example.game display_session=display-1 status=Completed started=1700000000000 "
            "ended=- fps=N/A");
  r.ended_unix_ms = 1700000060000;
  r.summary.average_fps_milli = 59940;
  r.status = p::PerformanceSessionStatus::LaunchFailed;
  EXPECT_EQ(format_performance_session_line(r),
            "id=7 package=com.example.game display_session=display-1 status=LaunchFailed started=1700000000000 "
            "ended=1700000060000 fps=59.94");
}

TEST(PerformanceFormat, StatusAndShow) {
  p::PerformanceStatus status{true, 1000, 250, false, 1, std::nullopt, 3};
  EXPECT_EQ(format_performance_status(status),
            "enabled=true\nactive_sessions=1\ndatabase_bytes=250/1000\npersistence_suspended=false\n"
            "detailed_session=-\ndropped_observations=3\n");
  status.detailed_display_session_id = "display-1";
  EXPECT_NE(format_performance_status(status).find("\ndetailed_session=display-1\n"), std::string::npos);

  auto r = session(7);
  r.summary.frame_time_p50_us = 16000;
  r.summary.frame_time_p99_us = 50000;
  r.summary.one_percent_low_fps_milli = 20000;
  EXPECT_EQ(format_performance_show(r),
            format_performance_session_line(r) +
                "\nframes=3600 discarded=2 p50_us=Some(16000) p95_us=None p99_us=Some(50000) one_percent_low_fps=20.00\n");
}

TEST(PerformanceFormat, CompareTextAndJson) {
  auto baseline = session(3);
  auto candidate = session(4);
  candidate.summary.average_fps_milli = 58000;  // the baseline has none
  baseline.summary.frame_time_p95_us = 20000;
  candidate.summary.frame_time_p95_us = 17000;
  baseline.summary.peak_rss_kib = 0;
  candidate.summary.peak_rss_kib = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(format_performance_compare(baseline, candidate),
            "baseline: " + format_performance_session_line(baseline) + "\ncandidate: " +
                format_performance_session_line(candidate) +
                "\ndelta: fps_milli=None low_1pct_milli=None p95_us=Some(-3000) cpu_milli_percent=None "
                "rss_kib=Some(18446744073709551615)\n");

  std::string json = p::to_json_indented(performance_compare_to_json_value(baseline, candidate));
  EXPECT_NE(json.find("  \"delta\": {\n"
                      "    \"average_cpu_milli_percent\": null,\n"
                      "    \"average_fps_milli\": null,\n"
                      "    \"frame_time_p95_us\": -3000,\n"
                      "    \"one_percent_low_fps_milli\": null,\n"
                      "    \"peak_rss_kib\": 18446744073709551615\n"
                      "  }\n}"),
            std::string::npos)
      << json;
  auto at = [&](std::string_view key) { return json.find(key); };
  EXPECT_LT(at("\"baseline\""), at("\"candidate\""));
  EXPECT_LT(at("\"candidate\""), at("\"delta\""));
  // Inside the records too: "display_session_id" before "package_name" before "summary".
  EXPECT_LT(at("\"display_session_id\""), at("\"package_name\""));
  EXPECT_LT(at("\"package_name\""), at("\"summary\""));
  EXPECT_NE(json.find("\"status\": \"completed\""), std::string::npos);

  // The one difference no 64-bit integer holds.
  std::swap(baseline.summary.peak_rss_kib, candidate.summary.peak_rss_kib);
  EXPECT_EQ(performance_deltas(baseline.summary, candidate.summary).peak_rss_kib,
            -static_cast<p::Int128>(std::numeric_limits<std::uint64_t>::max()));
  json = p::to_json_indented(performance_compare_to_json_value(baseline, candidate));
  EXPECT_NE(json.find("\"peak_rss_kib\": -1.8446744073709552e+19"), std::string::npos) << json;
}

TEST(PerformanceFormat, LiveLine) {
  p::PerformanceLiveSnapshot snapshot;
  snapshot.session = session(1);
  EXPECT_EQ(format_performance_live_line(snapshot),
            "fps=N/A p95_ms=N/A cpu=N/A rss_mib=N/A gpu=N/A power_w=N/A temp_c=N/A\n");

  p::FramePerformanceBucket frame;
  frame.duration_ms = 0;
  frame.frames_presented = 30;
  snapshot.latest_frame = frame;
  snapshot.latest_processes.resize(3);
  snapshot.latest_processes[1].rss_kib = 512;
  snapshot.latest_device.emplace();
  EXPECT_EQ(format_performance_live_line(snapshot),
            "fps=N/A p95_ms=N/A cpu=N/A rss_mib=0.5 gpu=N/A power_w=N/A temp_c=N/A\n");

  frame.duration_ms = 500;
  frame.present_intervals_us = {16000, 17000, 15000, 50000};
  snapshot.latest_frame = frame;
  snapshot.latest_processes[0].cpu_milli_percent = 12500;
  snapshot.latest_processes[2].cpu_milli_percent = 250;
  snapshot.latest_processes[0].rss_kib = std::numeric_limits<std::uint64_t>::max();
  auto& device = *snapshot.latest_device;
  device.gpu_busy_percent = 42;
  device.power_microwatts = 4250000;
  device.temperature_millicelsius = -1250;
  EXPECT_EQ(format_performance_live_line(snapshot),
            "fps=60.0 p95_ms=50.00 cpu=12.8% rss_mib=18014398509481984.0 gpu=42% power_w=4.25 temp_c=-1.2\n");
}

}  // namespace
}  // namespace korvo::cli
