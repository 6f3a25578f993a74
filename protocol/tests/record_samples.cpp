#include "record_samples.hpp"

namespace korvo::protocol::record_samples {
namespace {

KeyModifiers sample_modifiers() { return {.shift = true, .alt = false, .ctrl = true, .meta = false}; }

DeviceIdentityOverride sample_identity_override() {
  return {.manufacturer = "Acme",
          .brand = "acme",
          .model = "Phone (Korvo)",
          .device = "acme1",
          .product = "acme_p",
          .board = "board",
          .build_fingerprint = "acme/p/1:14/X/1:user/keys",
          .build_id = "X1",
          .build_incremental = "42",
          .soc_manufacturer = "Soc Inc",
          .soc_model = "S1",
          .board_platform = "plat"};
}

LauncherDisplayConfig sample_display() { return {.width = 1080, .height = 2400, .density_dpi = 420}; }

UnavailableMetric sample_unavailable() { return {.name = "gpu_busy", .reason = UnavailableReason::PermissionDenied}; }

PerformanceProcessIdentity sample_process_identity() {
  return {.role = PerformanceProcessRole::SystemServer,
          .label = "system_server",
          .pid = 812,
          .pid_start_time_ticks = 123456,
          .display_session_id = "session-1"};
}

FramePerformanceBucket sample_frame_bucket() {
  return {.display_session_id = "session-1",
          .bucket_index = 7,
          .elapsed_ms = 7000,
          .duration_ms = 1000,
          .frames_received = 61,
          .frames_submitted = 60,
          .frames_presented = 59,
          .frames_discarded = 1,
          .frames_dropped_before_decode = 2,
          .frames_represented = 3,
          .frames_zero_copy = 55,
          .interval_overflow_count = 4,
          .present_intervals_us = {16666, 16667, 4294967295u},
          .frame_read_sum_us = 100,
          .pixel_convert_sum_us = 200,
          .blit_sum_us = 300,
          .present_submit_sum_us = 400,
          .compositor_refresh_ns = 16666666,
          .compositor_feedback_available = true};
}

ProcessPerformanceSample sample_process_sample() {
  return {.sampled_unix_ms = 1700000000000,
          .elapsed_ms = 5000,
          .identity = sample_process_identity(),
          .cpu_milli_percent = 12345,
          .rss_kib = 204800,
          .pss_kib = 102400,
          .gpu_engine_time_us = 999,
          .unavailable = {sample_unavailable()}};
}

DevicePerformanceSample sample_device_sample() {
  return {.sampled_unix_ms = 1700000000001,
          .cpu_pressure_some_micros = 1,
          .memory_pressure_some_micros = 2,
          .io_pressure_some_micros = 3,
          .gpu_busy_percent = 40,
          .gpu_clock_mhz = 800,
          .cpu_clock_mhz = 2400,
          .temperature_millicelsius = -5000,
          .power_microwatts = 3000000,
          .throttled = false,
          .unavailable = {}};
}

PerformanceSessionRecord sample_session_record() {
  return {.performance_session_id = 18446744073709551615u,
          .display_session_id = "session-1",
          .package_name = "com.example.game",
          .version_name = "1.2.3",
          .version_code = 123,
          .apk_sha256 = "ab12",
          .started_unix_ms = 1700000000000,
          .ended_unix_ms = std::nullopt,
          .status = PerformanceSessionStatus::LaunchFailed,
          .detailed_started_unix_ms = 1700000000100,
          .detailed_ended_unix_ms = 1700000000200,
          .summary = {.presented_frames = 100,
                      .discarded_frames = 2,
                      .received_frames = 103,
                      .average_fps_milli = 59940,
                      .one_percent_low_fps_milli = 30000,
                      .frame_time_p50_us = 16666,
                      .frame_time_p95_us = 20000,
                      .frame_time_p99_us = 33000,
                      .frame_time_max_us = 50000,
                      .average_cpu_milli_percent = 25000,
                      .peak_rss_kib = 300000,
                      .peak_pss_kib = 200000,
                      .average_gpu_busy_percent = 55,
                      .average_power_microwatts = 2500000,
                      .peak_temperature_millicelsius = -1,
                      .dropped_observations = 9}};
}

HostGamepadDevice sample_gamepad() {
  return {.controller_id = 3,
          .persistent_id = "usb-045e-028e-1",
          .connection_generation = 9,
          .name = "Pad \"X\"",
          .vendor_id = 0x045e,
          .product_id = 0x028e,
          .supported_buttons = {GamepadButton::South, GamepadButton::PaddleRight2},
          .axes = {{.axis = GamepadAxis::HatY, .flat = 128}},
          .is_external = false,
          .supports_rumble = true};
}

void fill_events(AllRecordSamples& s) {
  std::get<PointerEvent>(s) = PointerEvent{.x = 1.5f,
                                           .y = -2.25f,
                                           .display_x = 3,
                                           .display_y = 4,
                                           .phase = PointerPhase::Cancel,
                                           .primary_button_down = true};
  std::get<KeyModifiers>(s) = sample_modifiers();
  std::get<KeyEvent>(s) = KeyEvent{.key_code = 65535, .modifiers = sample_modifiers(), .pressed = true};
  std::get<TextInputEvent>(s) = TextInputEvent{.text = "h\u00e9llo\n\"w\""};
  std::get<ScrollEvent>(s) = ScrollEvent{.x = 1,
                                         .y = 2,
                                         .display_x = 3,
                                         .display_y = 4,
                                         .delta_x = -0.5f,
                                         .delta_y = 1e-7f,
                                         .modifiers = sample_modifiers()};
  std::get<WireEvent>(s) = WireEvent{.pointer_id = 255,
                                     .x = 1,
                                     .y = 2,
                                     .display_x = 3,
                                     .display_y = 4,
                                     .phase = PointerPhase::Up,
                                     .pressure = 0.75f,
                                     .major = 12};
  std::get<TouchPointerEvent>(s) = TouchPointerEvent{.pointer_id = 9,
                                                     .x = 10,
                                                     .y = 20,
                                                     .display_x = 30,
                                                     .display_y = 40,
                                                     .phase = PointerPhase::Down,
                                                     .pressure = 1,
                                                     .major = 2.5f};
  std::get<EditorCommand>(s) = EditorCommand{editor_command::DeleteForward{{.value = 65535}}};
  std::get<ControlMessage>(s) = ControlMessage{control_message::TouchPointer{{.value = {.pointer_id = 1,
                                                                                        .x = 5,
                                                                                        .y = 6,
                                                                                        .display_x = 7,
                                                                                        .display_y = 8,
                                                                                        .phase = PointerPhase::Move,
                                                                                        .pressure = 0.5f,
                                                                                        .major = 1}}}};
}

void fill_interaction_and_gamepads(AllRecordSamples& s) {
  std::get<InteractionChooserCandidate>(s) =
      InteractionChooserCandidate{.candidate_id = "c1", .label = "Files", .source = ChooserCandidateSource::Host};
  std::get<InteractionResponse>(s) = InteractionResponse{.interaction_id = 77,
                                                         .decision = InteractionDecision::Cancel,
                                                         .selected_candidate_id = "c1",
                                                         .remember_choice = true};
  std::get<GamepadButtonEvent>(s) = GamepadButtonEvent{.controller_id = 255,
                                                       .button = GamepadButton::DpadLeft,
                                                       .pressed = true,
                                                       .event_time_nanos = 18446744073709551615u};
  std::get<GamepadAxesEvent>(s) = GamepadAxesEvent{.controller_id = 1,
                                                   .left_x = -1,
                                                   .left_y = 1,
                                                   .right_x = 0.5f,
                                                   .right_y = -0.5f,
                                                   .left_trigger = 0.25f,
                                                   .right_trigger = 0.75f,
                                                   .hat_x = -1,
                                                   .hat_y = 1,
                                                   .event_time_nanos = 5};
  std::get<GamepadAxisCapability>(s) = GamepadAxisCapability{.axis = GamepadAxis::RightTrigger, .flat = 65535};
  std::get<HostGamepadDevice>(s) = sample_gamepad();
  std::get<GamepadRumbleStep>(s) =
      GamepadRumbleStep{.strong_magnitude = 65535, .weak_magnitude = 1, .duration_ms = 65535};
}

void fill_permissions(AllRecordSamples& s) {
  std::get<PermissionRecord>(s) = PermissionRecord{
      .package_name = "com.example", .permission_name = "android.permission.CAMERA", .state = PermissionState::Denied};
  std::get<AppOpRecord>(s) =
      AppOpRecord{.package_name = "com.example", .op_name = "android:read_clipboard", .mode = AppOpMode::Ask};
  std::get<PendingPermissionEntry>(s) = PendingPermissionEntry{.pending_request_id = 4,
                                                               .kind = PendingPermissionKind::IntentChooser,
                                                               .package_name = "com.example",
                                                               .detail = "open link",
                                                               .display_session_id = "s"};
}

void fill_display(AllRecordSamples& s) {
  std::get<LauncherDisplayConfig>(s) = sample_display();
  std::get<AppDisplaySettings>(s) = AppDisplaySettings{.package_name = "com.example", .display = sample_display()};
  std::get<LauncherDisplaySettings>(s) =
      LauncherDisplaySettings{.default_display = {.width = 1, .height = 2, .density_dpi = 3},
                              .app_overrides = {{.package_name = "a", .display = sample_display()},
                                                {.package_name = "a", .display = sample_display()}}};
}

void fill_settings(AllRecordSamples& s) {
  std::get<AppAbiOverride>(s) =
      AppAbiOverride{.package_name = "com.example", .preference = AbiPreference::ForceArm64V8a};
  std::get<LauncherAbiSettings>(s) =
      LauncherAbiSettings{.app_overrides = {{.package_name = "a", .preference = AbiPreference::ForceX86_64}}};
  std::get<AppGraphicsBackendOverride>(s) =
      AppGraphicsBackendOverride{.package_name = "com.example", .backend = GraphicsBackend::SoftwareCanvas};
  std::get<LauncherGraphicsBackendSettings>(s) =
      LauncherGraphicsBackendSettings{.app_overrides = {{.package_name = "a", .backend = GraphicsBackend::Host}}};
  std::get<GraphicsCompatProfile>(s) =
      GraphicsCompatProfile{graphics_compat::Predefined{{.value = PredefinedGraphicsProfile::SamsungXclipse950}}};
  std::get<AppGraphicsPolicyOverride>(s) = AppGraphicsPolicyOverride{.package_name = "com.example",
                                                                     .preference = GraphicsPreference::PreferGles,
                                                                     .compat_profile = graphics_compat::Host{}};
  std::get<AppRenderResolutionOverride>(s) =
      AppRenderResolutionOverride{.package_name = "com.example", .policy = RenderResolutionPolicy::NativeWindow};
  std::get<LauncherGraphicsPolicySettings>(s) = LauncherGraphicsPolicySettings{
      .global_preference = GraphicsPreference::PreferVulkan,
      .global_compat_profile = graphics_compat::Predefined{{.value = PredefinedGraphicsProfile::MaliG720}},
      .global_render_resolution = RenderResolutionPolicy::NativeWindow,
      .app_overrides = {{.package_name = "a",
                         .preference = GraphicsPreference::Default,
                         .compat_profile = graphics_compat::Host{}}},
      .app_render_resolution_overrides = {{.package_name = "b", .policy = RenderResolutionPolicy::AppControlled}}};
  std::get<PredefinedGraphicsProfileInfo>(s) =
      PredefinedGraphicsProfileInfo{.profile = PredefinedGraphicsProfile::Adreno740,
                                    .id = "adreno-740",
                                    .display_name = "Adreno 740",
                                    .vulkan_device_name = "Adreno (TM) 740",
                                    .gles_renderer = "Adreno (TM) 740"};
}

void fill_identity(AllRecordSamples& s) {
  std::get<DeviceIdentityOverride>(s) = sample_identity_override();
  std::get<DeviceIdentityProfile>(s) =
      DeviceIdentityProfile{device_identity::Custom{{.value = sample_identity_override()}}};
  std::get<AppDeviceIdentityOverride>(s) =
      AppDeviceIdentityOverride{.package_name = "com.example",
                                .profile = device_identity::Predefined{{.value = PredefinedDeviceIdentity::OnePlus12}},
                                .append_korvo_suffix = true};
  std::get<LauncherDeviceIdentitySettings>(s) = LauncherDeviceIdentitySettings{
      .global_profile = device_identity::HostAndroid{},
      .global_append_korvo_suffix = true,
      .app_overrides = {{.package_name = "a", .profile = device_identity::Default{}, .append_korvo_suffix = false}}};
  std::get<PredefinedProfileInfo>(s) = PredefinedProfileInfo{.profile = PredefinedDeviceIdentity::XiaomiRedmiNote13,
                                                             .id = "redmi-note-13",
                                                             .display_name = "Redmi Note 13",
                                                             .model = "23117RA68G",
                                                             .device = "sapphire"};
}

void fill_summaries(AllRecordSamples& s) {
  std::get<AppSummary>(s) = AppSummary{.details = {{.package_name = "com.example.game", .label = "Game",
                                                    .icon_path = "/icons/game.png",
                                                    .selected_native_abi = "x86_64",
                                                    .native_bridge_name = "bridge",
                                                    .bundle_id = "b",
                                                    .bundle_display_name = "Bundle",
                                                    .bundle_primary_component = "c",
                                                    .version_name = "1.0",
                                                    .version_code = 18446744073709551615u}},
                                       .native_abis = {"arm64-v8a", "x86_64"},
                                       .desktop_entry_visible = false,
                                       .native_abi_compatible = false,
                                       .abi_setting_available = true,
                                       .force_x86_64_available = true,
                                       .force_arm64_v8a_available = true,
                                       .native_code_mode = NativeCodeMode::Translated,
                                       .abi_preference = AbiPreference::ForceX86_64};
  std::get<RunningAppSummary>(s) =
      RunningAppSummary{.package_name = "com.example", .display_session_id = "s1", .launcher_package_name = "l"};
  std::get<LaunchedAppSummary>(s) = LaunchedAppSummary{.package_name = "com.example", .pid = 4294967295u};
  std::get<LaunchedRuntimeSummary>(s) = LaunchedRuntimeSummary{.package_name = "com.example",
                                                               .label = "Ex",
                                                               .icon_path = "/i.png",
                                                               .pid = 42,
                                                               .display_session_id = "s1",
                                                               .window_socket_path = "/run/w.sock",
                                                               .display_sink_socket_path = "/run/d.sock",
                                                               .audio_adapter_socket_path = "/run/a.sock",
                                                               .has_renderable_surface = true,
                                                               .graphics_backend = GraphicsBackend::Auto,
                                                               .forced_portrait_mode = ForcedPortraitMode::Landscape};
  std::get<PreparedRuntimeLaunchSummary>(s) = PreparedRuntimeLaunchSummary{.package_name = "com.example",
                                                                           .display_session_id = "s1",
                                                                           .window_socket_path = "/w",
                                                                           .display_sink_socket_path = "/d",
                                                                           .audio_adapter_socket_path = "/a",
                                                                           .camera_adapter_socket_path = "/c"};
  std::get<LauncherPresentationRequest>(s) = LauncherPresentationRequest{.package_name = "com.example",
                                                                         .label = "Ex",
                                                                         .display_session_id = "s1",
                                                                         .window_socket_path = "/w",
                                                                         .display = sample_display(),
                                                                         .icon_path = "/i",
                                                                         .forced_portrait_mode = "rotate"};
}

void fill_status(AllRecordSamples& s) {
  std::get<DaemonStatusSummary>(s) = DaemonStatusSummary{.daemon_pid = 4294967295u,
                                                         .transport_kind = TransportKind::Remote,
                                                         .installed_app_count = 12,
                                                         .running_app_count = 1};
  std::get<DeploymentReadinessCheck>(s) = DeploymentReadinessCheck{.ready = true, .detail = "ok"};
  std::get<DeploymentReadinessProbe>(s) =
      DeploymentReadinessProbe{.ready = false,
                               .admin_socket = {.ready = true, .detail = std::nullopt},
                               .launcher_ready_file = {.ready = false, .detail = "missing"},
                               .system_ready_file = {.ready = true, .detail = std::nullopt},
                               .system_server = {.ready = true, .detail = std::nullopt},
                               .runtime_launch = {.ready = false, .detail = "no"},
                               .docker = DeploymentReadinessCheck{.ready = false, .detail = "down"},
                               .failure_reasons = {"launcher not ready", "runtime"}};
  std::get<DeploymentHealthSummary>(s) = DeploymentHealthSummary{.status = "degraded",
                                                                 .admin_socket_ready = true,
                                                                 .launcher_ready_file_present = true,
                                                                 .system_ready_file_present = false,
                                                                 .system_server_responsive = false,
                                                                 .system_server_error = "timeout",
                                                                 .docker_reachable = false,
                                                                 .docker_error = "refused"};
  std::get<AccountSummary>(s) =
      AccountSummary{.id = 1, .name = "user@example.com", .account_type = "com.google", .owner_package = "o"};
}

void fill_logs(AllRecordSamples& s) {
  std::get<LogRecord>(s) = LogRecord{.timestamp_ms = 1700000000123,
                                     .source = "main",
                                     .level = LogLevel::Fatal,
                                     .message = "boom\n",
                                     .pid = 1234,
                                     .tid = 56,
                                     .tag = "Foo"};
  std::get<CrashRecord>(s) =
      CrashRecord{.timestamp_ms = 5, .process_name = "com.example", .exit_code = -11, .last_lines = {"a", "b"}};
}

void fill_performance(AllRecordSamples& s) {
  std::get<UnavailableMetric>(s) = sample_unavailable();
  std::get<PerformanceProcessIdentity>(s) = sample_process_identity();
  std::get<FramePerformanceBucket>(s) = sample_frame_bucket();
  std::get<ProcessPerformanceSample>(s) = sample_process_sample();
  std::get<DevicePerformanceSample>(s) = sample_device_sample();
  std::get<PerformanceSummary>(s) = sample_session_record().summary;
  std::get<PerformanceSessionRecord>(s) = sample_session_record();
  std::get<PerformanceStatus>(s) = PerformanceStatus{.enabled = true,
                                                     .max_database_bytes = 1 << 30,
                                                     .used_database_bytes = 1 << 20,
                                                     .persistence_suspended = true,
                                                     .active_sessions = 2,
                                                     .detailed_display_session_id = "session-1",
                                                     .dropped_observations = 3};
  std::get<PerformanceLiveSnapshot>(s) = PerformanceLiveSnapshot{.session = sample_session_record(),
                                                                 .latest_frame = sample_frame_bucket(),
                                                                 .latest_processes = {sample_process_sample()},
                                                                 .latest_device = sample_device_sample()};
  std::get<PerformanceSamplePage>(s) = PerformanceSamplePage{.performance_session_id = 8,
                                                             .next_offset = 100,
                                                             .frame_buckets = {sample_frame_bucket()},
                                                             .process_samples = {sample_process_sample()},
                                                             .device_samples = {sample_device_sample()}};
  std::get<PerformanceExportDocument>(s) = PerformanceExportDocument{.schema_version = 1,
                                                                     .session = sample_session_record(),
                                                                     .frame_buckets = {sample_frame_bucket()},
                                                                     .process_samples = {sample_process_sample()},
                                                                     .device_samples = {sample_device_sample()}};
}

}  // namespace

const AllRecordSamples& all_record_samples() {
  static const AllRecordSamples samples = [] {
    AllRecordSamples s;
    fill_events(s);
    fill_interaction_and_gamepads(s);
    fill_permissions(s);
    fill_display(s);
    fill_settings(s);
    fill_identity(s);
    fill_summaries(s);
    fill_status(s);
    fill_logs(s);
    fill_performance(s);
    return s;
  }();
  return samples;
}

}  // namespace korvo::protocol::record_samples
