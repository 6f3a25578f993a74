// App and runtime summaries, daemon status and health, logs and crashes, performance records.
#include <gtest/gtest.h>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/responses.hpp"
#include "korvo/protocol/status.hpp"
#include "records_test_support.hpp"

namespace korvo::protocol {
namespace {

using namespace testing;

TEST(Summaries, AppDefaultsAndArrayLengths) {
  const AppSummary minimal{.details = {{.package_name = "p"}}};
  EXPECT_TRUE(minimal.desktop_entry_visible && minimal.native_abi_compatible);
  EXPECT_EQ(minimal.native_code_mode, NativeCodeMode::PureJava);
  EXPECT_EQ(read_ok<AppSummary>(R"({"package_name":"p"})"), minimal);
  EXPECT_EQ(read_ok<AppSummary>(R"(["p",null,null])"), minimal);
  EXPECT_EQ(read_ok<AppSummary>(R"({"package_name":"p","version_code":null,"bundle_id":null})"), minimal);
  EXPECT_EQ(read_ok<AppSummary>(R"({"package_name":"p","version_code":18446744073709551615})").version_code(),
            18446744073709551615u);
  expect_errors<AppSummary>({
      {R"(["p",null])", "invalid length 2, expected struct AppSummary with 18 elements at line 1 column 10"},
      {R"(["p"])", "invalid length 1, expected struct AppSummary with 18 elements at line 1 column 5"},
      {R"({"package_name":"p","desktop_entry_visible":null})",
       "invalid type: null, expected a boolean at line 1 column 48"},
      {R"({"package_name":"p","native_code_mode":null})", "expected value at line 1 column 40"},
      {R"({"package_name":"p","native_abis":null})", "invalid type: null, expected a sequence at line 1 column 38"},
      {R"({"package_name":"p","version_code":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 37"},
      {R"({"label":"l"})", "missing field `package_name` at line 1 column 13"},
      {R"({"package_name":null})", "invalid type: null, expected a string at line 1 column 20"},
      {R"([7,null,null])", "invalid type: integer `7`, expected a string at line 1 column 2"},
      {R"(true)", "invalid type: boolean `true`, expected struct AppSummary at line 1 column 4"},
  });

  const LaunchedRuntimeSummary runtime{.package_name = "p", .pid = 7, .display_session_id = "s",
                                       .window_socket_path = "/w"};
  EXPECT_EQ(runtime.graphics_backend, GraphicsBackend::SwiftshaderVulkan);
  EXPECT_EQ(runtime.forced_portrait_mode, ForcedPortraitMode::Letterbox);
  EXPECT_EQ(read_ok<LaunchedRuntimeSummary>(
                R"({"package_name":"p","label":null,"pid":7,"display_session_id":"s","window_socket_path":"/w"})"),
            runtime);
  EXPECT_EQ(read_ok<LaunchedRuntimeSummary>(R"(["p",null,null,7,"s","/w"])"), runtime);
  EXPECT_EQ(read_ok<LaunchedRuntimeSummary>(R"(["p",null,null,4294967295,"s","/w"])").pid, 4294967295u);
  expect_errors<LaunchedRuntimeSummary>({
      {R"(["p",null,null,7,"s"])",
       "invalid length 5, expected struct LaunchedRuntimeSummary with 11 elements at line 1 column 21"},
      {R"(["p",null])", "invalid length 3, expected struct LaunchedRuntimeSummary with 11 elements at line 1 column 10"},
      {R"(["p",null,null,4294967296])", "invalid value: integer `4294967296`, expected u32 at line 1 column 25"},
      {R"({"graphics_backend":null})", "expected value at line 1 column 21"},
      {R"({"graphics_backend":"gpu"})",
       "unknown variant `gpu`, expected one of `software-canvas`, `swiftshader-vulkan`, `host`, `auto` at line 1 "
       "column 25"},
  });

  EXPECT_EQ(read_ok<RunningAppSummary>(R"(["p","s"])"), (RunningAppSummary{.package_name = "p", .display_session_id = "s"}));
  EXPECT_EQ(error_of<RunningAppSummary>(R"(["p"])"),
            "invalid length 1, expected struct RunningAppSummary with 3 elements at line 1 column 5");
  EXPECT_EQ(error_of<LaunchedAppSummary>(R"(["p",4294967296])"),
            "invalid value: integer `4294967296`, expected u32 at line 1 column 15");
  expect_errors<PreparedRuntimeLaunchSummary>({
      {R"({"package_name":"p","display_session_id":"s","window_socket_path":"w","display_sink_socket_path":"d","audio_adapter_socket_path":"a"})",
       "missing field `camera_adapter_socket_path` at line 1 column 133"},
      {R"(["p","s","w",null,"a","c"])", "invalid type: null, expected a string at line 1 column 17"},
  });

  // Free text here, not a ForcedPortraitMode.
  auto presentation = read_ok<LauncherPresentationRequest>(
      R"(["p",null,"s","/w",[1,2,3],null,"sideways"])");
  EXPECT_EQ(presentation.forced_portrait_mode, "sideways");
  EXPECT_FALSE(read_ok<LauncherPresentationRequest>(R"(["p",null,"s","/w",[1,2,3],null])").forced_portrait_mode);
  EXPECT_EQ(error_of<LauncherPresentationRequest>(
                R"({"package_name":"p","display_session_id":"s","window_socket_path":"w"})"),
            "missing field `display` at line 1 column 70");
}

// An app's package name, optional texts and version code share one block, holding only the
// members present, whichever reader read it: the quick one, the careful one, or the buffered one
// inside a response. An empty name is no name, so that it reads back as the record it was written
// from.
TEST(Summaries, AppDetailsArePackedOnlyWhenPresent) {
  const auto buffered = [](const std::string& doc) {
    return read_ok<AdminResponsePayload>(R"({"InstalledApp":)" + doc + "}").get_if<response::InstalledApp>()->value;
  };
  for (const char* doc : {R"({"package_name":"p"})", R"({"package_name":"p","label":null,"version_code":null})",
                          R"(["p",null,null])"}) {
    const AppSummary named{.details = {{.package_name = "p"}}};
    EXPECT_EQ(read_ok<AppSummary>(doc), named) << doc;
    EXPECT_EQ(*read_json_document_carefully<AppSummary>(doc), named) << doc;
    EXPECT_EQ(buffered(doc), named) << doc;
  }
  for (const char* doc : {R"({"package_name":""})", R"(["",null,null])"}) {
    EXPECT_TRUE(read_ok<AppSummary>(doc).details.empty()) << doc;
    EXPECT_TRUE(read_json_document_carefully<AppSummary>(doc)->details.empty()) << doc;
    EXPECT_TRUE(buffered(doc).details.empty()) << doc;
  }
  EXPECT_TRUE(AppSummary{.details = {{.package_name = ""}}}.details.empty());
  EXPECT_EQ(read_ok<AppSummary>(to_json(AppSummary{})), AppSummary{});
  // The escaped texts are resolved in a buffer that the next text reuses; each keeps its own. The
  // 20-digit code is one the quick reader leaves to the careful one.
  const std::string doc =
      R"({"package_name":"p","label":"a\"b","icon_path":"\u00e9/\ud83c\udfae","version_name":"",)"
      R"("bundle_id":"plain","bundle_display_name":"tab\there","version_code":18446744073709551615})";
  const auto response = [](const AppSummary& app) {
    const auto read = read_ok<AdminResponsePayload>(to_json(AdminResponsePayload(response::InstalledApp{app})));
    const auto* installed = read.get_if<response::InstalledApp>();
    return installed != nullptr ? installed->value : AppSummary{};
  };
  const AppSummary quick = read_ok<AppSummary>(doc);
  for (const AppSummary& app : {quick, *read_json_document_carefully<AppSummary>(doc), response(quick)}) {
    EXPECT_EQ(app.label(), "a\"b");
    EXPECT_EQ(app.icon_path(), "\u00e9/\U0001F3AE");
    EXPECT_EQ(app.version_name(), "");
    EXPECT_EQ(app.bundle_id(), "plain");
    EXPECT_EQ(app.bundle_display_name(), "tab\there");
    EXPECT_EQ(app.version_code(), 18446744073709551615u);
    EXPECT_FALSE(app.native_bridge_name() || app.selected_native_abi() || app.bundle_primary_component());
    EXPECT_EQ(app, quick);
  }

  // Copies are deep; an empty text is not an absent one.
  AppSummary copy = quick;
  copy.details.edit([](auto& d) {
    d.label.reset();
    d.native_bridge_name = "";
  });
  EXPECT_EQ(quick.label(), "a\"b");
  EXPECT_FALSE(copy.label());
  EXPECT_EQ(copy.native_bridge_name(), "");
  EXPECT_EQ(copy.icon_path(), quick.icon_path());
  EXPECT_NE(copy, quick);
  copy.details.edit([](auto& d) {
    d.label = "a\"b";
    d.native_bridge_name.reset();
  });
  EXPECT_EQ(copy, quick);
  copy.details.edit([](auto& d) { d = {}; });
  EXPECT_TRUE(copy.details.empty());

  // Texts past 64 KiB together, whose ends no longer fit two bytes, and back.
  const std::string long_label(40000, 'l'), long_path(30000, 'p');
  const std::string long_doc = R"({"package_name":"p","label":")" + long_label + R"(","icon_path":")" + long_path +
                               R"(","bundle_id":"b","version_code":7})";
  AppSummary wide = read_ok<AppSummary>(long_doc);
  EXPECT_EQ(wide, *read_json_document_carefully<AppSummary>(long_doc));
  EXPECT_EQ(wide.label(), long_label);
  EXPECT_EQ(wide.icon_path(), long_path);
  EXPECT_EQ(wide.bundle_id(), "b");
  EXPECT_EQ(wide.version_code(), 7u);
  EXPECT_FALSE(wide.version_name());
  EXPECT_EQ(read_ok<AppSummary>(to_json(wide)), wide);
  wide.details.edit([](auto& d) { d.icon_path.reset(); d.label = "short"; });
  EXPECT_EQ(wide.label(), "short");
  EXPECT_FALSE(wide.icon_path());
  EXPECT_EQ(wide.bundle_id(), "b");
  EXPECT_EQ(wide.version_code(), 7u);
  EXPECT_EQ(wide, read_ok<AppSummary>(R"({"package_name":"p","label":"short","bundle_id":"b","version_code":7})"));

  expect_errors<AppSummary>({
      {R"({"package_name":"p","label":"a\"","icon_path":5})",
       "invalid type: integer `5`, expected a string at line 1 column 47"},
      {R"({"package_name":"p","icon_path":"\ud800"})",
       "lone leading surrogate in hex escape at line 1 column 40"},
  });
}

// Members that are left out of the written object, and the optional ones written as null.
TEST(Summaries, WrittenWithTheOmissions) {
  EXPECT_EQ(to_json(AppSummary{.details = {{.package_name = "p"}}}),
            R"({"package_name":"p","label":null,"icon_path":null,"desktop_entry_visible":true,"native_abi_compatible":true,"native_code_mode":"pure-java","abi_preference":"auto","abi_setting_available":false,"force_x86_64_available":false,"force_arm64_v8a_available":false})");
  EXPECT_EQ(to_json(AppSummary{.details = {{.package_name = "p", .version_code = 0}}, .native_abis = {"x86_64"}}),
            R"({"package_name":"p","label":null,"icon_path":null,"desktop_entry_visible":true,"native_abis":["x86_64"],"native_abi_compatible":true,"native_code_mode":"pure-java","abi_preference":"auto","abi_setting_available":false,"force_x86_64_available":false,"force_arm64_v8a_available":false,"version_code":0})");
  EXPECT_EQ(to_json(RunningAppSummary{.package_name = "p"}), R"({"package_name":"p","display_session_id":null})");
  EXPECT_EQ(to_json(LaunchedRuntimeSummary{.package_name = "p", .pid = 1, .display_session_id = "s",
                                           .window_socket_path = "w"}),
            R"({"package_name":"p","label":null,"pid":1,"display_session_id":"s","window_socket_path":"w","has_renderable_surface":false,"graphics_backend":"swiftshader-vulkan","forced_portrait_mode":"letterbox"})");
  EXPECT_EQ(to_json(DeploymentReadinessProbe{.ready = true}),
            R"({"ready":true,"admin_socket":{"ready":false},"launcher_ready_file":{"ready":false},"system_ready_file":{"ready":false},"system_server":{"ready":false},"runtime_launch":{"ready":false}})");
  EXPECT_EQ(to_json(DeploymentHealthSummary{.status = "ok", .docker_reachable = false}),
            R"({"status":"ok","admin_socket_ready":false,"launcher_ready_file_present":false,"system_ready_file_present":false,"system_server_responsive":false,"docker_reachable":false})");
  // The indented form leaves nothing out.
  EXPECT_NE(to_json_indented(PerformanceLiveSnapshot{}).find("\"session\": null,\n  \"latest_frame\": null,\n  "
                                                              "\"latest_processes\": [],\n  \"latest_device\": null\n}"),
            std::string::npos);
}

TEST(DaemonStatus, ReadinessHealthAndAccounts) {
  const DeploymentReadinessProbe probe{.ready = true, .admin_socket = {.ready = true}, .system_server = {.ready = true}};
  const char* checks = R"({"ready":true},{"ready":false},{"ready":false},{"ready":true},{"ready":false})";
  EXPECT_EQ(read_ok<DeploymentReadinessProbe>(std::string(R"({"ready":true,"admin_socket":{"ready":true},"launcher_ready_file":[false],"system_ready_file":[false,null],"system_server":[true],"runtime_launch":{"ready":false,"detail":null}})")),
            probe);
  EXPECT_EQ(read_ok<DeploymentReadinessProbe>(std::string("[true,") + checks + "]"), probe);
  EXPECT_EQ(read_ok<DeploymentReadinessProbe>(std::string("[true,") + checks + ",null,[]]"), probe);
  EXPECT_EQ(error_of<DeploymentReadinessProbe>(R"([true,{"ready":true},[true],[true],[true]])"),
            "invalid length 5, expected struct DeploymentReadinessProbe with 8 elements at line 1 column 42");
  EXPECT_EQ(error_of<DeploymentReadinessProbe>(R"({"ready":true,"admin_socket":{"detail":"x"}})"),
            "missing field `ready` at line 1 column 43");
  EXPECT_EQ(error_of<DeploymentReadinessProbe>(R"({"admin_socket":{"ready":true}})"),
            "missing field `ready` at line 1 column 31");
  EXPECT_FALSE(read_ok<DeploymentHealthSummary>(R"(["s",true,true,true,true])").docker_reachable.has_value());
  EXPECT_EQ(read_ok<DeploymentHealthSummary>(R"(["s",true,true,true,true,null,false])").docker_reachable, false);

  EXPECT_EQ(read_ok<AccountSummary>(R"([1,"n","t",null])"), (AccountSummary{.id = 1, .name = "n", .account_type = "t"}));
  expect_errors<AccountSummary>({
      {R"([1,"n","t"])", "invalid length 3, expected struct AccountSummary with 4 elements at line 1 column 11"},
      {R"({"id":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 26"},
  });
  expect_errors<DaemonStatusSummary>({
      {R"([1,"Local",0,0])",
       "unknown variant `Local`, expected one of `AttachedDesktop`, `LocalContainer`, `Remote` at line 1 column 10"},
      {R"([1,"Remote",-1,0])", "invalid value: integer `-1`, expected u32 at line 1 column 14"},
  });
}

TEST(Logs, RecordDefaultsAndErrors) {
  EXPECT_EQ(read_ok<LogRecord>(R"({"timestamp_ms":1,"source":"s","level":"Info","message":"m"})"),
            (LogRecord{.timestamp_ms = 1, .source = "s", .level = LogLevel::Info, .message = "m"}));
  EXPECT_EQ(read_ok<LogRecord>(R"([1,"s","Info","m",2,3])"),
            (LogRecord{.timestamp_ms = 1, .source = "s", .level = LogLevel::Info, .message = "m", .pid = 2, .tid = 3}));
  expect_errors<LogRecord>({
      {R"({"pid":null})", "invalid type: null, expected u32 at line 1 column 11"},
      {R"({"tag":null})", "invalid type: null, expected a string at line 1 column 11"},
      {R"({"level":"Information"})",
       "unknown variant `Information`, expected one of `Verbose`, `Debug`, `Info`, `Warn`, `Error`, `Fatal` at line 1 "
       "column 22"},
      {R"({"level":"info"})",
       "unknown variant `info`, expected one of `Verbose`, `Debug`, `Info`, `Warn`, `Error`, `Fatal` at line 1 "
       "column 15"},
      {R"({"timestamp_ms":1,"level":"Info"})", "missing field `source` at line 1 column 33"},
      {R"({"pid":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
      {R"({"timestamp_ms":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 18"},
      {R"([1,"s","Info"])", "invalid length 3, expected struct LogRecord with 7 elements at line 1 column 14"},
  });
  EXPECT_EQ(read_ok<CrashRecord>(R"([1,"p",null,[]])"), read_ok<CrashRecord>(R"({"timestamp_ms":1,"process_name":"p","last_lines":[]})"));
  EXPECT_EQ(read_ok<CrashRecord>(R"([1,"p",-11,["x"]])").exit_code, -11);
  expect_errors<CrashRecord>({
      {R"([1,"p",2147483648,[]])", "invalid value: integer `2147483648`, expected i32 at line 1 column 17"},
      {R"({"timestamp_ms":1,"process_name":"p"})", "missing field `last_lines` at line 1 column 37"},
      {R"({"last_lines":null})", "invalid type: null, expected a sequence at line 1 column 18"},
      {R"([1,"p"])", "invalid length 2, expected struct CrashRecord with 4 elements at line 1 column 7"},
  });
  // A log socket frame holds an array of records.
  EXPECT_TRUE(read_ok<std::vector<LogRecord>>("[]").empty());
  EXPECT_EQ(error_of<std::vector<LogRecord>>(R"({"timestamp_ms":1,"source":"s","level":"Info","message":"m"})"),
            "invalid type: map, expected a sequence at line 1 column 0");
}

TEST(Logs, LogcatLine) {
  struct Case {
    LogRecord record;
    const char* line;
  };
  const Case cases[] = {
      {{.timestamp_ms = 1700000000123, .level = LogLevel::Info, .message = "hello", .pid = 1234, .tid = 56, .tag = "Foo"},
       "11-14 22:13:20.123  1234    56 I Foo: hello"},
      {{.timestamp_ms = 0, .source = "main", .level = LogLevel::Verbose, .message = "", .pid = 7, .tid = 0},
       "01-01 00:00:00.000     7     0 V main: "},
      {{.timestamp_ms = 951782400000, .source = "s", .level = LogLevel::Debug, .message = "leap", .tag = "t"},
       "02-29 00:00:00.000     0     0 D t: leap"},
      {{.timestamp_ms = 1767225599999, .level = LogLevel::Warn, .message = "a\nb", .pid = 1234567, .tid = 4294967295u},
       "12-31 23:59:59.999 1234567 4294967295 W : a\nb"},
      {{.timestamp_ms = 18446744073709551615u, .level = LogLevel::Fatal, .message = "m", .tag = "x"},
       "04-03 14:25:51.615     0     0 F x: m"},
      {{.timestamp_ms = 86400000 - 1, .level = LogLevel::Error, .tag = "e"}, "01-01 23:59:59.999     0     0 E e: "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(log_record_logcat_line(c.record), c.line);
    // The same line without its date.
    std::string line;
    log_record_format_line(c.record, line);
    EXPECT_EQ(line, std::string(c.line).substr(6));
  }
  std::string out = "> ";
  log_record_format_logcat_line(cases[0].record, out);
  EXPECT_EQ(out, std::string("> ") + cases[0].line);
}

TEST(Performance, OptionalFiguresAndRequiredLists) {
  const PerformanceSamplePage last{.performance_session_id = 3};
  EXPECT_EQ(read_ok<PerformanceSamplePage>(
                R"({"performance_session_id":3,"frame_buckets":[],"process_samples":[],"device_samples":[]})"),
            last);
  EXPECT_EQ(read_ok<PerformanceSamplePage>(R"([3,null,[],[],[]])"), last);
  EXPECT_EQ(error_of<PerformanceSamplePage>(R"({"performance_session_id":3,"frame_buckets":[],"process_samples":[]})"),
            "missing field `device_samples` at line 1 column 68");
  EXPECT_EQ(read_ok<PerformanceLiveSnapshot>(R"({"latest_processes":[]})"), PerformanceLiveSnapshot{});
  EXPECT_EQ(error_of<PerformanceLiveSnapshot>(R"({"session":null})"), "missing field `latest_processes` at line 1 column 16");
  expect_errors<ProcessPerformanceSample>({
      {R"({"sampled_unix_ms":1,"elapsed_ms":2})", "missing field `unavailable` at line 1 column 36"},
      {R"({"rss_kib":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 13"},
      {R"({"identity":{"role":"app","label":"l","pid":1}})",
       "unknown variant `app`, expected one of `app_runtime`, `window`, `system_server`, `launcher`, `audio`, "
       "`camera`, `storage`, `adb`, `other` at line 1 column 25"},
  });
  expect_errors<DevicePerformanceSample>({
      {R"({"sampled_unix_ms":1})", "missing field `unavailable` at line 1 column 21"},
      {R"({"unavailable":[{"name":"x","reason":"denied"}]})",
       "unknown variant `denied`, expected one of `unsupported`, `permission_denied`, `temporarily_unavailable` at "
       "line 1 column 45"},
  });
  EXPECT_EQ(read_ok<DevicePerformanceSample>(R"({"sampled_unix_ms":1,"temperature_millicelsius":-40000,"unavailable":[]})")
                .temperature_millicelsius,
            -40000);
  expect_errors<FramePerformanceBucket>({
      {R"({"present_intervals_us":[1,4294967296]})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 37"},
      {R"({"display_session_id":5})", "invalid type: integer `5`, expected a string at line 1 column 23"},
      {R"({"display_session_id":"s","bucket_index":0,"elapsed_ms":0,"duration_ms":0,"frames_received":0,"frames_submitted":0,"frames_presented":0,"frames_discarded":0,"frames_dropped_before_decode":0,"frames_represented":0,"frames_zero_copy":0,"interval_overflow_count":0,"present_intervals_us":[],"frame_read_sum_us":0,"pixel_convert_sum_us":0,"blit_sum_us":0,"present_submit_sum_us":0})",
       "missing field `compositor_feedback_available` at line 1 column 377"},
  });
  EXPECT_EQ(read_ok<FramePerformanceBucket>(R"(["s",0,0,0,0,0,0,0,0,0,0,0,[],0,0,0,0,null,true])").compositor_refresh_ns,
            std::nullopt);
  auto record = read_ok<PerformanceSessionRecord>(
      R"({"performance_session_id":1,"display_session_id":"s","package_name":"p","started_unix_ms":2,"status":"launch_failed","summary":{"presented_frames":1,"discarded_frames":2,"received_frames":3,"dropped_observations":4}})");
  EXPECT_EQ(record.status, PerformanceSessionStatus::LaunchFailed);
  EXPECT_EQ(record.summary.dropped_observations, 4u);
  EXPECT_FALSE(record.summary.peak_temperature_millicelsius.has_value());
  expect_errors<PerformanceSessionRecord>({
      {R"({"performance_session_id":"1"})", "invalid type: string \"1\", expected u64 at line 1 column 29"},
      {R"({"performance_session_id":1,"display_session_id":"s","package_name":"p","started_unix_ms":2,"status":"running"})",
       "missing field `summary` at line 1 column 111"},
  });
  EXPECT_EQ(error_of<PerformanceStatus>("[true,1,1,false,0,null]"),
            "invalid length 6, expected struct PerformanceStatus with 7 elements at line 1 column 23");
  EXPECT_EQ(read_ok<PerformanceStatus>("[true,1,1,false,0,null,5]"),
            (PerformanceStatus{.enabled = true, .max_database_bytes = 1, .used_database_bytes = 1, .dropped_observations = 5}));
  EXPECT_EQ(read_ok<std::optional<PerformanceSessionRecord>>("null"), std::nullopt);
}

TEST(Performance, ExportDocumentIsIndented) {
  const std::string text = to_json_indented(PerformanceExportDocument{});
  EXPECT_TRUE(text.starts_with("{\n  \"schema_version\": 1,\n  \"session\": {\n    \"performance_session_id\": 0,"))
      << text;
  EXPECT_TRUE(text.ends_with("  \"frame_buckets\": [],\n  \"process_samples\": [],\n  \"device_samples\": []\n}"))
      << text;
}

}  // namespace
}  // namespace korvo::protocol
