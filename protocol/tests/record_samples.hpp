#pragma once

// One value of every protocol record and data enum of the record groups, each member set to
// something other than its default where it can be, for the tests that walk all types at once.

#include <tuple>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/display.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/events.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/permissions.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/status.hpp"

namespace korvo::protocol::record_samples {

inline KeyModifiers sample_modifiers() { return {.shift = true, .alt = false, .ctrl = true, .meta = false}; }

inline DeviceIdentityOverride sample_identity_override() {
  return {.manufacturer = "Acme", .brand = "acme", .model = "Phone (Korvo)", .device = "acme1", .product = "acme_p",
          .board = "board", .build_fingerprint = "acme/p/1:14/X/1:user/keys", .build_id = "X1",
          .build_incremental = "42", .soc_manufacturer = "Soc Inc", .soc_model = "S1", .board_platform = "plat"};
}

inline LauncherDisplayConfig sample_display() { return {.width = 1080, .height = 2400, .density_dpi = 420}; }

inline UnavailableMetric sample_unavailable() {
  return {.name = "gpu_busy", .reason = UnavailableReason::PermissionDenied};
}

inline PerformanceProcessIdentity sample_process_identity() {
  return {.role = PerformanceProcessRole::SystemServer, .label = "system_server", .pid = 812,
          .pid_start_time_ticks = 123456, .display_session_id = "session-1"};
}

inline FramePerformanceBucket sample_frame_bucket() {
  return {.display_session_id = "session-1", .bucket_index = 7, .elapsed_ms = 7000, .duration_ms = 1000,
          .frames_received = 61, .frames_submitted = 60, .frames_presented = 59, .frames_discarded = 1,
          .frames_dropped_before_decode = 2, .frames_represented = 3, .frames_zero_copy = 55,
          .interval_overflow_count = 4, .present_intervals_us = {16666, 16667, 4294967295u},
          .frame_read_sum_us = 100, .pixel_convert_sum_us = 200, .blit_sum_us = 300, .present_submit_sum_us = 400,
          .compositor_refresh_ns = 16666666, .compositor_feedback_available = true};
}

inline ProcessPerformanceSample sample_process_sample() {
  return {.sampled_unix_ms = 1700000000000, .elapsed_ms = 5000, .identity = sample_process_identity(),
          .cpu_milli_percent = 12345, .rss_kib = 204800, .pss_kib = 102400, .gpu_engine_time_us = 999,
          .unavailable = {sample_unavailable()}};
}

inline DevicePerformanceSample sample_device_sample() {
  return {.sampled_unix_ms = 1700000000001, .cpu_pressure_some_micros = 1, .memory_pressure_some_micros = 2,
          .io_pressure_some_micros = 3, .gpu_busy_percent = 40, .gpu_clock_mhz = 800, .cpu_clock_mhz = 2400,
          .temperature_millicelsius = -5000, .power_microwatts = 3000000, .throttled = false,
          .unavailable = {}};
}

inline PerformanceSessionRecord sample_session_record() {
  return {.performance_session_id = 18446744073709551615u, .display_session_id = "session-1",
          .package_name = "com.example.game", .version_name = "1.2.3", .version_code = 123,
          .apk_sha256 = "ab12", .started_unix_ms = 1700000000000, .ended_unix_ms = std::nullopt,
          .status = PerformanceSessionStatus::LaunchFailed, .detailed_started_unix_ms = 1700000000100,
          .detailed_ended_unix_ms = 1700000000200,
          .summary = {.presented_frames = 100, .discarded_frames = 2, .received_frames = 103,
                      .average_fps_milli = 59940, .one_percent_low_fps_milli = 30000, .frame_time_p50_us = 16666,
                      .frame_time_p95_us = 20000, .frame_time_p99_us = 33000, .frame_time_max_us = 50000,
                      .average_cpu_milli_percent = 25000, .peak_rss_kib = 300000, .peak_pss_kib = 200000,
                      .average_gpu_busy_percent = 55, .average_power_microwatts = 2500000,
                      .peak_temperature_millicelsius = -1, .dropped_observations = 9}};
}

inline HostGamepadDevice sample_gamepad() {
  return {.controller_id = 3, .persistent_id = "usb-045e-028e-1", .connection_generation = 9,
          .name = "Pad \"X\"", .vendor_id = 0x045e, .product_id = 0x028e,
          .supported_buttons = {GamepadButton::South, GamepadButton::PaddleRight2},
          .axes = {{.axis = GamepadAxis::HatY, .flat = 128}}, .is_external = false, .supports_rumble = true};
}

// Every record and data enum of the groups, in header order.
inline auto all_record_samples() {
  return std::tuple{
      // events
      PointerEvent{.x = 1.5f, .y = -2.25f, .display_x = 3, .display_y = 4, .phase = PointerPhase::Cancel,
                   .primary_button_down = true},
      sample_modifiers(),
      KeyEvent{.key_code = 65535, .modifiers = sample_modifiers(), .pressed = true},
      TextInputEvent{.text = "h\u00e9llo\n\"w\""},
      ScrollEvent{.x = 1, .y = 2, .display_x = 3, .display_y = 4, .delta_x = -0.5f, .delta_y = 1e-7f,
                  .modifiers = sample_modifiers()},
      WireEvent{.pointer_id = 255, .x = 1, .y = 2, .display_x = 3, .display_y = 4, .phase = PointerPhase::Up,
                .pressure = 0.75f, .major = 12},
      TouchPointerEvent{.pointer_id = 9, .x = 10, .y = 20, .display_x = 30, .display_y = 40,
                        .phase = PointerPhase::Down, .pressure = 1, .major = 2.5f},
      EditorCommand{editor_command::DeleteForward{{.value = 65535}}},
      ControlMessage{control_message::TouchPointer{
          {.value = {.pointer_id = 1, .x = 5, .y = 6, .display_x = 7, .display_y = 8, .phase = PointerPhase::Move,
                     .pressure = 0.5f, .major = 1}}}},
      // interaction and gamepads
      InteractionChooserCandidate{.candidate_id = "c1", .label = "Files", .source = ChooserCandidateSource::Host},
      InteractionResponse{.interaction_id = 77, .decision = InteractionDecision::Cancel,
                          .selected_candidate_id = "c1", .remember_choice = true},
      GamepadButtonEvent{.controller_id = 255, .button = GamepadButton::DpadLeft, .pressed = true,
                         .event_time_nanos = 18446744073709551615u},
      GamepadAxesEvent{.controller_id = 1, .left_x = -1, .left_y = 1, .right_x = 0.5f, .right_y = -0.5f,
                       .left_trigger = 0.25f, .right_trigger = 0.75f, .hat_x = -1, .hat_y = 1,
                       .event_time_nanos = 5},
      GamepadAxisCapability{.axis = GamepadAxis::RightTrigger, .flat = 65535},
      sample_gamepad(),
      GamepadRumbleStep{.strong_magnitude = 65535, .weak_magnitude = 1, .duration_ms = 65535},
      // permissions
      PermissionRecord{.package_name = "com.example", .permission_name = "android.permission.CAMERA",
                       .state = PermissionState::Denied},
      AppOpRecord{.package_name = "com.example", .op_name = "android:read_clipboard", .mode = AppOpMode::Ask},
      PendingPermissionEntry{.pending_request_id = 4, .kind = PendingPermissionKind::IntentChooser,
                             .package_name = "com.example", .detail = "open link", .display_session_id = "s"},
      // display
      sample_display(),
      AppDisplaySettings{.package_name = "com.example", .display = sample_display()},
      LauncherDisplaySettings{.default_display = {.width = 1, .height = 2, .density_dpi = 3},
                              .app_overrides = {{.package_name = "a", .display = sample_display()},
                                                {.package_name = "a", .display = sample_display()}}},
      // settings
      AppAbiOverride{.package_name = "com.example", .preference = AbiPreference::ForceArm64V8a},
      LauncherAbiSettings{.app_overrides = {{.package_name = "a", .preference = AbiPreference::ForceX86_64}}},
      AppGraphicsBackendOverride{.package_name = "com.example", .backend = GraphicsBackend::SoftwareCanvas},
      LauncherGraphicsBackendSettings{.app_overrides = {{.package_name = "a", .backend = GraphicsBackend::Host}}},
      GraphicsCompatProfile{graphics_compat::Predefined{{.value = PredefinedGraphicsProfile::SamsungXclipse950}}},
      AppGraphicsPolicyOverride{.package_name = "com.example", .preference = GraphicsPreference::PreferGles,
                                .compat_profile = graphics_compat::Host{}},
      AppRenderResolutionOverride{.package_name = "com.example", .policy = RenderResolutionPolicy::NativeWindow},
      LauncherGraphicsPolicySettings{
          .global_preference = GraphicsPreference::PreferVulkan,
          .global_compat_profile = graphics_compat::Predefined{{.value = PredefinedGraphicsProfile::MaliG720}},
          .global_render_resolution = RenderResolutionPolicy::NativeWindow,
          .app_overrides = {{.package_name = "a", .preference = GraphicsPreference::Default,
                             .compat_profile = graphics_compat::Host{}}},
          .app_render_resolution_overrides = {{.package_name = "b", .policy = RenderResolutionPolicy::AppControlled}}},
      PredefinedGraphicsProfileInfo{.profile = PredefinedGraphicsProfile::Adreno740, .id = "adreno-740",
                                    .display_name = "Adreno 740", .vulkan_device_name = "Adreno (TM) 740",
                                    .gles_renderer = "Adreno (TM) 740"},
      // identity
      sample_identity_override(),
      DeviceIdentityProfile{device_identity::Custom{{.value = sample_identity_override()}}},
      AppDeviceIdentityOverride{.package_name = "com.example",
                                .profile = device_identity::Predefined{{.value = PredefinedDeviceIdentity::OnePlus12}},
                                .append_korvo_suffix = true},
      LauncherDeviceIdentitySettings{
          .global_profile = device_identity::HostAndroid{}, .global_append_korvo_suffix = true,
          .app_overrides = {{.package_name = "a", .profile = device_identity::Default{}, .append_korvo_suffix = false}}},
      PredefinedProfileInfo{.profile = PredefinedDeviceIdentity::XiaomiRedmiNote13, .id = "redmi-note-13",
                            .display_name = "Redmi Note 13", .model = "23117RA68G", .device = "sapphire"},
      // summaries
      AppSummary{.package_name = "com.example.game", .label = "Game", .icon_path = "/icons/game.png",
                 .desktop_entry_visible = false, .native_abis = {"arm64-v8a", "x86_64"},
                 .native_abi_compatible = false, .selected_native_abi = "x86_64",
                 .native_code_mode = NativeCodeMode::Translated, .native_bridge_name = "bridge",
                 .abi_preference = AbiPreference::ForceX86_64, .abi_setting_available = true,
                 .force_x86_64_available = true, .force_arm64_v8a_available = true, .bundle_id = "b",
                 .bundle_display_name = "Bundle", .bundle_primary_component = "c", .version_name = "1.0",
                 .version_code = 18446744073709551615u},
      RunningAppSummary{.package_name = "com.example", .display_session_id = "s1", .launcher_package_name = "l"},
      LaunchedAppSummary{.package_name = "com.example", .pid = 4294967295u},
      LaunchedRuntimeSummary{.package_name = "com.example", .label = "Ex", .icon_path = "/i.png", .pid = 42,
                             .display_session_id = "s1", .window_socket_path = "/run/w.sock",
                             .display_sink_socket_path = "/run/d.sock", .audio_adapter_socket_path = "/run/a.sock",
                             .has_renderable_surface = true, .graphics_backend = GraphicsBackend::Auto,
                             .forced_portrait_mode = ForcedPortraitMode::Landscape},
      PreparedRuntimeLaunchSummary{.package_name = "com.example", .display_session_id = "s1",
                                   .window_socket_path = "/w", .display_sink_socket_path = "/d",
                                   .audio_adapter_socket_path = "/a", .camera_adapter_socket_path = "/c"},
      LauncherPresentationRequest{.package_name = "com.example", .label = "Ex", .display_session_id = "s1",
                                  .window_socket_path = "/w", .display = sample_display(), .icon_path = "/i",
                                  .forced_portrait_mode = "rotate"},
      // status
      DaemonStatusSummary{.daemon_pid = 4294967295u, .transport_kind = TransportKind::Remote,
                          .installed_app_count = 12, .running_app_count = 1},
      DeploymentReadinessCheck{.ready = true, .detail = "ok"},
      DeploymentReadinessProbe{.ready = false, .admin_socket = {.ready = true, .detail = std::nullopt},
                               .launcher_ready_file = {.ready = false, .detail = "missing"},
                               .system_ready_file = {.ready = true, .detail = std::nullopt},
                               .system_server = {.ready = true, .detail = std::nullopt},
                               .runtime_launch = {.ready = false, .detail = "no"},
                               .docker = DeploymentReadinessCheck{.ready = false, .detail = "down"},
                               .failure_reasons = {"launcher not ready", "runtime"}},
      DeploymentHealthSummary{.status = "degraded", .admin_socket_ready = true, .launcher_ready_file_present = true,
                              .system_ready_file_present = false, .system_server_responsive = false,
                              .system_server_error = "timeout", .docker_reachable = false,
                              .docker_error = "refused"},
      AccountSummary{.id = 1, .name = "user@example.com", .account_type = "com.google", .owner_package = "o"},
      // logs
      LogRecord{.timestamp_ms = 1700000000123, .source = "main", .level = LogLevel::Fatal, .message = "boom\n",
                .pid = 1234, .tid = 56, .tag = "Foo"},
      CrashRecord{.timestamp_ms = 5, .process_name = "com.example", .exit_code = -11,
                  .last_lines = {"a", "b"}},
      // performance
      sample_unavailable(),
      sample_process_identity(),
      sample_frame_bucket(),
      sample_process_sample(),
      sample_device_sample(),
      sample_session_record().summary,
      sample_session_record(),
      PerformanceStatus{.enabled = true, .max_database_bytes = 1 << 30, .used_database_bytes = 1 << 20,
                        .persistence_suspended = true, .active_sessions = 2,
                        .detailed_display_session_id = "session-1", .dropped_observations = 3},
      PerformanceLiveSnapshot{.session = sample_session_record(), .latest_frame = sample_frame_bucket(),
                              .latest_processes = {sample_process_sample()}, .latest_device = sample_device_sample()},
      PerformanceSamplePage{.performance_session_id = 8, .next_offset = 100,
                            .frame_buckets = {sample_frame_bucket()}, .process_samples = {sample_process_sample()},
                            .device_samples = {sample_device_sample()}},
      PerformanceExportDocument{.schema_version = 1, .session = sample_session_record(),
                                .frame_buckets = {sample_frame_bucket()},
                                .process_samples = {sample_process_sample()},
                                .device_samples = {sample_device_sample()}},
  };
}

// Every unit enum of the groups.
using AllUnitEnums =
    std::tuple<IntentChooserFamily, ChooserCandidateSource, InteractionDecision, ForcedPortraitMode, GamepadButton,
               GamepadAxis, GraphicsBackend, AppOpMode, PermissionState, LogLevel, TransportKind, UnavailableReason,
               PerformanceProcessRole, PerformanceSessionStatus, ExtensionInstallPhase, ExtensionKind,
               AppStoreInstallPhase, NativeCodeMode, AbiPreference, PredefinedGraphicsProfile, GraphicsPreference,
               PredefinedDeviceIdentity, RenderResolutionPolicy, PendingPermissionKind, InputProfileTemplate,
               PointerPhase>;

}  // namespace korvo::protocol::record_samples
