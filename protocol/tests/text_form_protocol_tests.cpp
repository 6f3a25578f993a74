// The text forms of the protocol's own values in the messages that carry them, and the value
// trees of the performance report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/events.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/performance_values.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/status.hpp"
#include "korvo/protocol/text_form.hpp"

namespace korvo::protocol {
namespace {

// The renderings of the protocol's own values that messages are made of.
TEST(TextFormOfProtocolValues, DeclaredNamesWhateverTheJsonNames) {
  EXPECT_EQ(to_text_form(DaemonStatusSummary{.daemon_pid = 812, .transport_kind = TransportKind::LocalContainer,
                                             .installed_app_count = 12, .running_app_count = 1}),
            "DaemonStatusSummary { daemon_pid: 812, transport_kind: LocalContainer, installed_app_count: 12, "
            "running_app_count: 1 }");
  EXPECT_EQ(to_text_form(GraphicsBackend::SoftwareCanvas), "SoftwareCanvas");
  EXPECT_EQ(to_text_form(ExtensionInstallPhase::ConfirmationRequired), "ConfirmationRequired");
  EXPECT_EQ(to_text_form(AppStoreInstallPhase::Unknown), "Unknown");
  EXPECT_EQ(to_text_form(AbiPreference::ForceX86_64), "ForceX86_64");
  EXPECT_EQ(to_text_form(GamepadButton::LeftShoulder), "LeftShoulder");
  EXPECT_EQ(to_text_form(GamepadAxis::LeftX), "LeftX");
  EXPECT_EQ(fmt::format("status={}", text_form(PerformanceSessionStatus::LaunchFailed)), "status=LaunchFailed");
  EXPECT_EQ(to_text_form(GraphicsCompatProfile{graphics_compat::Predefined{{.value = PredefinedGraphicsProfile::Adreno830}}}),
            "Predefined(Adreno830)");
  EXPECT_EQ(to_text_form(DeviceIdentityProfile{device_identity::Custom{{.value = {.model = "Phone \"X\""}}}}),
            "Custom(DeviceIdentityOverride { manufacturer: None, brand: None, model: Some(\"Phone \\\"X\\\"\"), "
            "device: None, product: None, board: None, build_fingerprint: None, build_id: None, build_incremental: None, "
            "soc_manufacturer: None, soc_model: None, board_platform: None })");
  EXPECT_EQ(to_text_form(EditorCommand{editor_command::DeleteBackward{{.value = 2}}}), "DeleteBackward(2)");
  EXPECT_EQ(to_text_form(ControlMessage{control_message::TouchPointer{{.value = {.pointer_id = 1, .x = 0.5f}}}}),
            "TouchPointer(TouchPointerEvent { pointer_id: 1, x: 0.5, y: 0.0, display_x: 0.0, display_y: 0.0, "
            "phase: Move, pressure: 0.0, major: 0.0 })");
}

TEST(TextFormOfProtocolValues, AccountsNeverShowNameOrType) {
  const std::vector<AccountSummary> accounts{
      {.id = 1, .name = "alice@example.com", .account_type = "com.google", .owner_package = "com.android.gms"},
      {.id = 2, .name = "bob", .account_type = "org.example"}};
  EXPECT_EQ(to_text_form(accounts),
            R"([AccountSummary { id: 1, name: "<redacted>", account_type: "<redacted>", owner_package: )"
            R"(Some("com.android.gms") }, AccountSummary { id: 2, name: "<redacted>", account_type: "<redacted>", )"
            R"(owner_package: None }])");
}

// The messages about unexpected replies, whole.
TEST(TextFormOfProtocolValues, UnexpectedReplyMessages) {
  const ProtocolMessage notification =
      message::AdminNotification{{.value = {.payload = notification::RaiseLauncher{}}}};
  EXPECT_EQ(fmt::format("unexpected admin response: {}", text_form(notification)),
            "unexpected admin response: AdminNotification(AdminNotification { payload: RaiseLauncher })");
  const ProtocolMessage response = message::AdminResponse{{.value = {.request_id = 2, .payload = response::Ack{}}}};
  EXPECT_EQ(to_text_form(response), "AdminResponse(AdminResponse { request_id: 2, payload: Ack })");
  EXPECT_EQ(fmt::format("unexpected admin payload: {}", text_form(AdminResponsePayload{response::Ack{}})),
            "unexpected admin payload: Ack");
  EXPECT_EQ(to_text_form(AdminResponsePayload{response::Error{.message = "no\nsuch app"}}),
            R"(Error { message: "no\nsuch app" })");
  EXPECT_EQ(fmt::format("unexpected bootstrap payload: {}",
                        text_form(BootstrapResponsePayload{bootstrap_response::StatusSummary{
                            {.value = {.daemon_pid = 812, .transport_kind = TransportKind::LocalContainer}}}})),
            "unexpected bootstrap payload: StatusSummary(DaemonStatusSummary { daemon_pid: 812, "
            "transport_kind: LocalContainer, installed_app_count: 0, running_app_count: 0 })");

  // A screenshot lists every byte; accounts inside a payload stay redacted.
  std::vector<std::uint8_t> png(70'000, 7);
  png[0] = 137;
  const std::string shot = to_text_form(AdminResponsePayload{response::Screenshot{.png_bytes = png}});
  EXPECT_TRUE(shot.starts_with("Screenshot { png_bytes: [137, 7, 7, ")) << shot.substr(0, 60);
  EXPECT_TRUE(shot.ends_with(", 7, 7] }"));
  EXPECT_EQ(shot.size(), std::string("Screenshot { png_bytes: [137] }").size() + 69'999 * 3);
  const std::string accounts = to_text_form(
      AdminResponsePayload{response::Accounts{{.value = {{.id = 3, .name = "alice", .account_type = "mail"}}}}});
  EXPECT_EQ(accounts,
            R"(Accounts([AccountSummary { id: 3, name: "<redacted>", account_type: "<redacted>", owner_package: None }]))");
}

TEST(PerformanceReportValues, EveryMemberInKeyOrderAbsentOnesNull) {
  PerformanceSessionRecord record{.performance_session_id = 7, .display_session_id = "d", .package_name = "p",
                                  .started_unix_ms = 5, .status = PerformanceSessionStatus::LaunchFailed};
  record.summary.presented_frames = 3;
  record.summary.peak_temperature_millicelsius = -1500;
  EXPECT_EQ(to_json_indented(performance_session_record_to_json_value(record)), R"({
  "apk_sha256": null,
  "detailed_ended_unix_ms": null,
  "detailed_started_unix_ms": null,
  "display_session_id": "d",
  "ended_unix_ms": null,
  "package_name": "p",
  "performance_session_id": 7,
  "started_unix_ms": 5,
  "status": "launch_failed",
  "summary": {
    "average_cpu_milli_percent": null,
    "average_fps_milli": null,
    "average_gpu_busy_percent": null,
    "average_power_microwatts": null,
    "discarded_frames": 0,
    "dropped_observations": 0,
    "frame_time_max_us": null,
    "frame_time_p50_us": null,
    "frame_time_p95_us": null,
    "frame_time_p99_us": null,
    "one_percent_low_fps_milli": null,
    "peak_pss_kib": null,
    "peak_rss_kib": null,
    "peak_temperature_millicelsius": -1500,
    "presented_frames": 3,
    "received_frames": 0
  },
  "version_code": null,
  "version_name": null
})");
  record.summary.frame_time_p95_us = 20000;
  record.summary.peak_temperature_millicelsius = 41000;
  EXPECT_EQ(to_json(performance_summary_to_json_value(record.summary)),
            R"({"average_cpu_milli_percent":null,"average_fps_milli":null,"average_gpu_busy_percent":null,)"
            R"("average_power_microwatts":null,"discarded_frames":0,"dropped_observations":0,"frame_time_max_us":null,)"
            R"("frame_time_p50_us":null,"frame_time_p95_us":20000,"frame_time_p99_us":null,)"
            R"("one_percent_low_fps_milli":null,"peak_pss_kib":null,"peak_rss_kib":null,)"
            R"("peak_temperature_millicelsius":41000,"presented_frames":3,"received_frames":0})");
  const std::pair<PerformanceSessionStatus, const char*> names[] = {
      {PerformanceSessionStatus::Running, "running"},
      {PerformanceSessionStatus::Completed, "completed"},
      {PerformanceSessionStatus::Incomplete, "incomplete"},
      {PerformanceSessionStatus::LaunchFailed, "launch_failed"}};
  for (auto [status, name] : names) EXPECT_EQ(performance_session_status_name(status), JsonValue(name));
}

}  // namespace
}  // namespace korvo::protocol
