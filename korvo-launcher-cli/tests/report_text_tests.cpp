// The report texts and answer helpers on plain values; the commands that print them are run
// against the test daemon in the command tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "execute/answer.hpp"
#include "execute/apps.hpp"
#include "execute/logs.hpp"
#include "execute/status.hpp"
#include "execute/stores.hpp"
#include "logcat.hpp"
#include "property_listing.hpp"

namespace korvo::cli {
namespace {

using protocol::DeploymentReadinessCheck;

DeploymentReadinessCheck check(bool ready, std::optional<std::string> detail = std::nullopt) {
  return {ready, std::move(detail)};
}

TEST(HealthReport, ChecksInOrderDockerOnlyWhenProbedReasonsLast) {
  protocol::DeploymentReadinessProbe ready_probe{true,        check(true, "fine"), check(true),  check(true),
                                                 check(true), check(true),         std::nullopt, {}};
  EXPECT_EQ(health_report(ready_probe),
            "ready=true\nadmin_socket=true\nlauncher_ready_file=true\nsystem_ready_file=true\n"
            "system_server=true\nruntime_launch=true\n");

  protocol::DeploymentReadinessProbe failing{
      false,        check(true), check(false, "missing"),           check(false),
      check(false), check(true), check(false, "permission denied"), {"system server down", "no ready file"}};
  EXPECT_EQ(health_report(failing),
            "ready=false\nadmin_socket=true\nlauncher_ready_file=false\nsystem_ready_file=false\n"
            "system_server=false\nruntime_launch=true\ndocker=false\ndocker_detail=permission denied\n"
            "failure_reason=system server down\nfailure_reason=no ready file\n");

  failing.docker = check(true);
  failing.failure_reasons.clear();
  EXPECT_TRUE(health_report(failing).ends_with("runtime_launch=true\ndocker=true\n"));
}

TEST(LogText, LogcatLineAndCrashBlock) {
  // 2023-11-14 22:13:20.123 UTC.
  protocol::LogRecord record{1'700'000'000'123, "main", protocol::LogLevel::Warn, "down", 42, 7, "Net"};
  EXPECT_EQ(logcat_output_line(record, false), "11-14 22:13:20.123    42     7 W Net: down\n");
  record.tag.clear();
  record.source = "kernel";
  record.pid = 1234567;
  record.level = protocol::LogLevel::Fatal;
  record.timestamp_ms = 0;
  record.message = "a\tb\x1b[2J\nc";
  EXPECT_EQ(logcat_output_line(record, false), "01-01 00:00:00.000 1234567     7 F kernel: a\tb\x1b[2J\nc\n");
  EXPECT_EQ(logcat_output_line(record, true), "01-01 00:00:00.000 1234567     7 F kernel: a\tb\\u{1b}[2J\\nc\n");

  protocol::CrashRecord crash{1'700'000'000'123, "com.example.app", 139, {"a", "b"}};
  EXPECT_EQ(crash_block(crash), "1700000000123 com.example.app exit=139\n  a\n  b\n");
  crash.exit_code.reset();
  crash.last_lines.clear();
  EXPECT_EQ(crash_block(crash), "1700000000123 com.example.app exit=signal\n");
  EXPECT_EQ(crash_exit_code_text(-1), "-1");
}

TEST(AppText, AbiNoteOnlyForIncompatibleNativeCode) {
  protocol::AppSummary app;
  app.set_package_name("com.example.game");
  app.native_abis = {"arm64-v8a", "armeabi-v7a"};
  app.native_abi_compatible = false;
  EXPECT_EQ(installed_app_line(app), "com.example.game [no matching ABI: arm64-v8a, armeabi-v7a]\n");
  app.native_abi_compatible = true;
  EXPECT_EQ(abi_mismatch_suffix(app), "");
  app.native_abi_compatible = false;
  app.native_abis.clear();
  EXPECT_EQ(abi_mismatch_suffix(app), "");
}

TEST(AppText, LaunchRequestSendsWhatWasGivenAndNothingElse) {
  command::Launch plain;
  plain.package_name = " com.example.app";
  auto request = launch_request(plain);
  EXPECT_EQ(request, (protocol::request::LaunchApp{.package_name = " com.example.app"}));
  EXPECT_FALSE(request.display_sinks.has_value());

  command::Launch full = plain;
  full.activity_name = ".Main";
  full.headless = true;
  full.display_sinks = {"a", "b", "c"};
  full.self_test_type = "type";
  full.self_test_target_class = "class";
  full.self_test_target_substring = "sub";
  request = launch_request(full);
  EXPECT_EQ(request.activity_name, ".Main");
  EXPECT_TRUE(request.headless);
  EXPECT_EQ(request.display_sinks, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(request.self_test_type_text, "type");
  EXPECT_EQ(request.self_test_target_class, "class");
  EXPECT_EQ(request.self_test_target_substring, "sub");
  EXPECT_FALSE(request.display_session_id || request.audio_adapter_socket || request.camera_adapter_socket ||
               request.activation_token);
}

TEST(AnswerHelpers, StoreLookupAndLine) {
  std::vector<protocol::AppStoreEntry> stores(2);
  stores[0].id = "fdroid";
  stores[0].display_name = "F-Droid";
  stores[1].id = "aurora-store";
  stores[1].display_name = "Aurora";
  stores[1].installed = true;
  EXPECT_EQ(store_line(stores[0]), "fdroid       available  F-Droid\n");
  EXPECT_EQ(store_line(stores[1]), "aurora-store installed  Aurora\n");
  stores[1].id = "a-much-longer-store-id";
  EXPECT_EQ(store_line(stores[1]), "a-much-longer-store-id installed  Aurora\n");

  EXPECT_TRUE(has_entry_with_id(stores, "fdroid"));
  EXPECT_FALSE(has_installed_entry_with_id(stores, "fdroid"));
  EXPECT_TRUE(has_installed_entry_with_id(stores, "a-much-longer-store-id"));
  EXPECT_FALSE(has_entry_with_id(stores, "FDROID"));
  EXPECT_FALSE(has_entry_with_id(stores, "fdroid "));
}

TEST(PropertyListing, ByteOrderAndValuesUnchanged) {
  EXPECT_EQ(property_map_format_getprop({}), "");
  PropertyTable table{{"ro.product.model", "Pixel ] 9\nnext"}, {"ro.build.version.sdk", "34"}, {"Z", ""}};
  EXPECT_EQ(property_map_format_getprop(table),
            "[Z]: []\n[ro.build.version.sdk]: [34]\n[ro.product.model]: [Pixel ] 9\nnext]\n");
}

}  // namespace
}  // namespace korvo::cli
