// Every command family of the built korvo against the test daemon's scripted answers: the
// request it sends, and its standard output, standard error and exit status, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace rq = protocol::request;
namespace rs = protocol::response;
namespace fs = korvo::testing::fs;
using korvo::testing::DaemonSocket;
using korvo::testing::TempDir;
using korvo::testing::TestDaemon;
namespace reply = korvo::testing::reply;

struct Golden {
  std::vector<std::string> args;
  // The answer to the command's first admin request, and the request it must be.
  std::optional<p::AdminResponsePayload> answer;
  std::optional<p::AdminRequestPayload> sent;
  int status = 0;
  std::string out;
  std::string err;
};

p::AppSummary app(std::string package, std::vector<std::string> abis = {}, bool compatible = true) {
  p::AppSummary summary;
  summary.set_package_name(package);
  summary.native_abis = std::move(abis);
  summary.native_abi_compatible = compatible;
  return summary;
}

p::DeploymentReadinessProbe probe(bool ready) {
  p::DeploymentReadinessProbe out;
  out.ready = ready;
  for (auto* check :
       {&out.admin_socket, &out.launcher_ready_file, &out.system_ready_file, &out.system_server, &out.runtime_launch}) {
    check->ready = true;
    check->detail = "not printed";
  }
  return out;
}

p::LauncherDisplaySettings display_settings(bool with_override) {
  p::LauncherDisplaySettings settings;
  settings.default_display = {1280, 720, 160};
  if (with_override) settings.app_overrides.push_back({"com.example.app", {1920, 1080, 240}});
  return settings;
}

p::AppStoreEntry store(std::string id, std::string name, bool installed) {
  p::AppStoreEntry entry;
  entry.id = std::move(id);
  entry.display_name = std::move(name);
  entry.installed = installed;
  return entry;
}

struct CommandReports : ::testing::Test {
  TempDir dir;
  std::string runtime = dir / "run";
  std::unique_ptr<TestDaemon> daemon;

  void SetUp() override {
    fs::create_directory(runtime);
    auto started = TestDaemon::start(runtime);
    ASSERT_TRUE(started) << started.error().text;
    daemon = std::move(*started);
  }

  testing::Run korvo(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), testing::korvo_bin);
    env.push_back("KORVO_LAUNCHER_RUNTIME_DIR=" + runtime);
    return testing::run(std::move(args), std::move(env));
  }

  // The payloads of the admin requests received so far, as text forms.
  std::vector<std::string> admin_requests() {
    std::vector<std::string> out;
    for (const auto& request : daemon->requests()) {
      if (request.socket != DaemonSocket::Admin || !request.message) continue;
      if (const auto* admin = std::get_if<p::message::AdminRequest>(&*request.message)) {
        out.push_back(p::to_text_form(admin->value.payload));
      }
    }
    return out;
  }

  void check(const std::vector<Golden>& cases) {
    for (const auto& c : cases) {
      std::string name = c.args.empty() ? "(no words)" : fmt::format("{}", fmt::join(c.args, " "));
      std::size_t before = admin_requests().size();
      if (c.answer) daemon->script(DaemonSocket::Admin, "", reply::Admin{*c.answer, std::nullopt});
      auto r = korvo(c.args);
      EXPECT_EQ(r.out, c.out) << name;
      EXPECT_EQ(r.err, c.err) << name;
      EXPECT_EQ(r.status, c.status) << name;
      auto sent = admin_requests();
      if (c.sent) {
        ASSERT_GT(sent.size(), before) << name;
        EXPECT_EQ(sent[before], p::to_text_form(*c.sent)) << name;
      }
    }
  }
};

TEST_F(CommandReports, StatusHealthShutdown) {
  p::DeploymentReadinessProbe docker_probe = probe(true);
  docker_probe.docker = p::DeploymentReadinessCheck{false, "permission denied"};
  p::DeploymentReadinessProbe failing = probe(false);
  failing.system_server.ready = false;
  failing.failure_reasons = {"system server down", "no ready file"};
  check({
      {{},
       rs::StatusSummary{{4242, p::TransportKind::AttachedDesktop, 3, 1}},
       rq::GetStatusSummary{},
       0,
       "daemon pid=4242 installed_apps=3 running_apps=1\n",
       ""},
      {{"status"},
       rs::Error{"daemon is shutting down"},
       rq::GetStatusSummary{},
       1,
       "",
       "korvo: daemon is shutting down\n"},
      {{"health"},
       rs::DeploymentReadiness{{probe(true)}},
       rq::GetDeploymentReadiness{},
       0,
       "ready=true\nadmin_socket=true\nlauncher_ready_file=true\nsystem_ready_file=true\nsystem_server=true\n"
       "runtime_launch=true\n",
       ""},
      {{"health"},
       rs::DeploymentReadiness{{docker_probe}},
       rq::GetDeploymentReadiness{},
       0,
       "ready=true\nadmin_socket=true\nlauncher_ready_file=true\nsystem_ready_file=true\nsystem_server=true\n"
       "runtime_launch=true\ndocker=false\ndocker_detail=permission denied\n",
       ""},
      {{"health"},
       rs::DeploymentReadiness{{failing}},
       rq::GetDeploymentReadiness{},
       1,
       "ready=false\nadmin_socket=true\nlauncher_ready_file=true\nsystem_ready_file=true\nsystem_server=false\n"
       "runtime_launch=true\nfailure_reason=system server down\nfailure_reason=no ready file\n",
       "korvo: deployment is not ready\n"},
      {{"health"},
       rs::StatusSummary{},
       rq::GetDeploymentReadiness{},
       1,
       "",
       "korvo: unexpected admin payload: StatusSummary(DaemonStatusSummary { daemon_pid: 0, transport_kind: "
       "AttachedDesktop, installed_app_count: 0, running_app_count: 0 })\n"},
      {{"shutdown"}, rs::Pong{}, rq::Shutdown{}, 1, "", "korvo: unexpected admin payload: Pong\n"},
      {{"shutdown"}, rs::Ack{}, rq::Shutdown{}, 0, "", ""},
  });
}

TEST_F(CommandReports, AppFlowsRunWithoutTheDaemonsEndpoint) {
  // No staged bundle here: the entry refuses at once; the launcher UI starts the daemon the
  // ordinary way first.
  auto entry = korvo({"app", "entry"});
  EXPECT_EQ(entry.status, 1);
  EXPECT_EQ(entry.err, "korvo: app entry requires a staged Capsule launch.manifest\n");
  EXPECT_TRUE(daemon->requests().empty());
  auto ui = korvo({"app", "launcher-ui"});
  EXPECT_EQ(ui.status, 1);
  EXPECT_EQ(ui.err, "korvo: launcher-ui requires a staged bundle (launch.manifest next to this binary)\n");
  std::vector<std::string> variants;
  for (const auto& r : daemon->requests()) variants.push_back(r.variant);
  EXPECT_EQ(variants, (std::vector<std::string>{"Ping", "GetEndpointDiscovery"}));
}

TEST_F(CommandReports, Apps) {
  rq::LaunchApp plain_launch;
  plain_launch.package_name = "com.example.game";
  rq::LaunchApp full_launch = plain_launch;
  full_launch.activity_name = ".Main";
  full_launch.headless = true;
  full_launch.display_sinks = std::vector<std::string>{"a", "b", "c"};
  full_launch.self_test_type_text = "tap";
  p::LaunchedRuntimeSummary launched;
  launched.package_name = "com.example.game";
  launched.pid = 4711;
  check({
      {{"list-installed"},
       rs::InstalledApps{{{app("com.example.game", {"arm64-v8a", "armeabi-v7a"}, false),
                           app("com.example.java", {}, false), app("com.example.native", {"x86_64"})}}},
       rq::ListInstalledApps{},
       0,
       "com.example.game [no matching ABI: arm64-v8a, armeabi-v7a]\ncom.example.java\ncom.example.native\n",
       ""},
      {{"list-installed"}, rs::InstalledApps{}, rq::ListInstalledApps{}, 0, "", ""},
      {{"list-running"},
       rs::RunningApps{{{{"com.example.a", "s1", std::nullopt}, {"com.example.b"}}}},
       rq::ListRunningApps{},
       0,
       "com.example.a\ncom.example.b\n",
       ""},
      {{"install", "./game.apk"},
       rs::InstalledApp{{app("com.example.game", {"armeabi-v7a"}, false)}},
       rq::InstallApp{"./game.apk"},
       0,
       "installed com.example.game [no matching ABI: armeabi-v7a]\n",
       ""},
      {{"install", "./broken.apk"},
       rs::Error{"install failed: INSTALL_PARSE_FAILED"},
       rq::InstallApp{"./broken.apk"},
       1,
       "",
       "korvo: install failed: INSTALL_PARSE_FAILED\n"},
      {{"launch", "com.example.game"},
       rs::LaunchedRuntime{{launched}},
       plain_launch,
       0,
       "launched com.example.game pid=4711\n",
       ""},
      {{"launch", "com.example.game", "--display-sinks", "a,b", ".Main", "--headless", "--display-sink", "c",
        "--self-test-type", "tap"},
       rs::LaunchedRuntime{{launched}},
       full_launch,
       0,
       "launched com.example.game pid=4711\n",
       ""},
      {{"launch", "com.example.game"}, rs::Ack{}, plain_launch, 1, "", "korvo: unexpected admin payload: Ack\n"},
      {{"stop", "com.example.game"}, rs::Ack{}, rq::StopApp{"com.example.game"}, 0, "", ""},
      {{"stop", "com.example.game"}, rs::Pong{}, rq::StopApp{"com.example.game"}, 0, "", ""},
      {{"uninstall", "com.example.gone"},
       rs::Error{"package com.example.gone is not installed"},
       rq::UninstallApp{"com.example.gone"},
       1,
       "",
       "korvo: package com.example.gone is not installed\n"},
      {{"clear-data", "com.example.game"}, rs::Ack{}, rq::ClearAppData{"com.example.game"}, 0, "", ""},
      {{"package-cache", "refresh"},
       rs::Ack{},
       rq::RefreshPackageDiscovery{},
       0,
       "refreshed package cache for all installed apps\n",
       ""},
      {{"package-cache", "refresh", "com.example.game"},
       rs::InstalledApps{},
       rq::RefreshPackageDiscovery{"com.example.game"},
       0,
       "refreshed package cache for com.example.game\n",
       ""},
  });
}

TEST_F(CommandReports, PermissionsAndAppOps) {
  check({
      {{"permissions", "com.example.app"},
       rs::Permissions{{{{"com.example.app", "android.permission.CAMERA", p::PermissionState::Granted},
                         {"com.example.app", "android.permission.RECORD_AUDIO", p::PermissionState::Undecided}}}},
       rq::GetPermissions{"com.example.app"},
       0,
       "android.permission.CAMERA granted\nandroid.permission.RECORD_AUDIO undecided\n",
       ""},
      {{"permissions", "com.example.app"},
       rs::AppOps{},
       rq::GetPermissions{"com.example.app"},
       1,
       "",
       "korvo: unexpected admin payload: AppOps([])\n"},
      {{"set-permission", "com.example.app", "android.permission.CAMERA", "denied"},
       rs::Ack{},
       rq::SetPermission{"com.example.app", "android.permission.CAMERA", p::PermissionState::Denied},
       0,
       "",
       ""},
      {{"app-ops", "com.example.app"},
       rs::AppOps{{{{"com.example.app", "RUN_IN_BACKGROUND", p::AppOpMode::Ask}}}},
       rq::GetAppOps{"com.example.app"},
       0,
       "RUN_IN_BACKGROUND ask\n",
       ""},
      {{"set-app-op", "com.example.app", "RUN_IN_BACKGROUND", "allow"},
       rs::Error{"unknown op RUN_IN_BACKGROUND"},
       rq::SetAppOp{"com.example.app", "RUN_IN_BACKGROUND", p::AppOpMode::Allow},
       1,
       "",
       "korvo: unknown op RUN_IN_BACKGROUND\n"},
  });
  // A mode word the parser refuses never reaches the daemon.
  std::size_t before = daemon->requests().size();
  auto r = korvo({"set-app-op", "com.example.app", "RUN_IN_BACKGROUND", "maybe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("korvo: invalid app op mode `maybe`: ")) << r.err;
  EXPECT_EQ(daemon->requests().size(), before);
}

TEST_F(CommandReports, DisplayAndAbi) {
  const std::string both = "default 1280x720@160dpi\noverride com.example.app 1920x1080@240dpi\n";
  check({
      {{"display-show"}, rs::DisplaySettings{{display_settings(true)}}, rq::GetDisplaySettings{}, 0, both, ""},
      {{"display-effective", "com.example.app"},
       rs::EffectiveDisplaySettings{{{1920, 1080, 240}}},
       rq::GetEffectiveDisplaySettings{"com.example.app"},
       0,
       "1920x1080@240dpi\n",
       ""},
      {{"display-effective", "com.example.missing"},
       rs::Error{"unknown package com.example.missing"},
       rq::GetEffectiveDisplaySettings{"com.example.missing"},
       1,
       "",
       "korvo: unknown package com.example.missing\n"},
      {{"display-set-default", "1280", "720", "160"},
       rs::DisplaySettings{{display_settings(false)}},
       rq::SetDefaultDisplaySettings{{1280, 720, 160}},
       0,
       "default 1280x720@160dpi\n",
       ""},
      {{"display-set-app", "com.example.app", "1920", "1080", "240"},
       rs::DisplaySettings{{display_settings(true)}},
       rq::SetAppDisplaySettings{"com.example.app", {1920, 1080, 240}},
       0,
       both,
       ""},
      {{"display-clear-app", "com.example.app"},
       rs::EffectiveDisplaySettings{{{1, 1, 1}}},
       rq::ClearAppDisplaySettings{"com.example.app"},
       1,
       "",
       "korvo: unexpected admin payload: EffectiveDisplaySettings(LauncherDisplayConfig { width: 1, height: 1, "
       "density_dpi: 1 })\n"},
      {{"abi-get-app", "com.example.app"},
       rs::AppAbiPreference{},
       rq::GetAppAbiPreference{"com.example.app"},
       0,
       "auto\n",
       ""},
      {{"abi-get-app", "com.example.app"},
       rs::AppAbiPreference{{p::AbiPreference::ForceArm64V8a}},
       rq::GetAppAbiPreference{"com.example.app"},
       0,
       "force-arm64-v8a\n",
       ""},
      {{"abi-set-app", "com.example.app", "x86_64"},
       rs::AbiSettings{},
       rq::SetAppAbiPreference{"com.example.app", p::AbiPreference::ForceX86_64},
       0,
       "force-x86_64\n",
       ""},
      {{"abi-set-app", "com.example.app", "arm64-v8a"},
       rs::Ack{},
       rq::SetAppAbiPreference{"com.example.app", p::AbiPreference::ForceArm64V8a},
       1,
       "",
       "korvo: unexpected admin payload: Ack\n"},
      {{"abi-clear-app", "com.example.app"},
       rs::AbiSettings{},
       rq::ClearAppAbiPreference{"com.example.app"},
       0,
       "auto\n",
       ""},
  });
}

TEST_F(CommandReports, DeviceIdentity) {
  p::LauncherDeviceIdentitySettings none;
  none.global_append_korvo_suffix = true;
  p::LauncherDeviceIdentitySettings with_app;
  with_app.global_profile = p::device_identity::HostAndroid{};
  with_app.app_overrides.push_back(
      {"com.example.app", p::device_identity::Predefined{{p::PredefinedDeviceIdentity::SamsungGalaxyS24}}, false});
  p::DeviceIdentityOverride custom;
  custom.model = "X1";
  rs::AppDeviceIdentityProfile custom_answer;
  custom_answer.value.emplace();
  custom_answer.value->package_name = "com.example.app";
  custom_answer.value->profile = p::device_identity::Custom{{custom}};
  custom_answer.value->append_korvo_suffix = true;
  p::PredefinedProfileInfo pixel;
  pixel.id = "pixel9";
  pixel.display_name = "Google Pixel 9";
  pixel.model = "Pixel 9";
  pixel.device = "tokay";
  check({
      {{"identity-list-profiles"},
       rs::PredefinedDeviceIdentityProfiles{{{pixel}}},
       rq::ListPredefinedDeviceIdentityProfiles{},
       0,
       "pixel9: Google Pixel 9 (model=Pixel 9 device=tokay)\n",
       ""},
      {{"identity-show"},
       rs::DeviceIdentitySettings{{none}},
       rq::GetDeviceIdentitySettings{},
       0,
       "global: <platform default> suffix=true\n",
       ""},
      {{"identity-set-app", "com.example.app", "galaxy-s24"},
       rs::DeviceIdentitySettings{{with_app}},
       rq::SetAppDeviceIdentityProfile{
           "com.example.app", p::device_identity::Predefined{{p::PredefinedDeviceIdentity::SamsungGalaxyS24}}, false},
       0,
       "global: host (real host device) suffix=false\napp com.example.app: galaxy-s24 (Samsung Galaxy S24) "
       "suffix=false\n",
       ""},
      {{"identity-clear-app", "com.example.app"},
       rs::DeviceIdentitySettings{{none}},
       rq::ClearAppDeviceIdentityProfile{"com.example.app"},
       0,
       "global: <platform default> suffix=true\n",
       ""},
      {{"identity-get-app", "com.example.app"},
       rs::AppDeviceIdentityProfile{},
       rq::GetAppDeviceIdentityProfile{"com.example.app"},
       0,
       "<no per-app override; global profile applies>\n",
       ""},
      {{"identity-get-app", "com.example.app"},
       custom_answer,
       rq::GetAppDeviceIdentityProfile{"com.example.app"},
       0,
       "com.example.app: custom (model=X1 manufacturer=<inherit>) suffix=true\n",
       ""},
      {{"identity-show"}, rs::Ack{}, rq::GetDeviceIdentitySettings{}, 1, "", "korvo: unexpected admin payload: Ack\n"},
      {{"identity-set", "host", "--suffix"},
       rs::Error{"identity settings are read-only"},
       rq::SetGlobalDeviceIdentityProfile{p::device_identity::HostAndroid{}, true},
       1,
       "",
       "korvo: identity settings are read-only\n"},
  });
}

TEST_F(CommandReports, LogsCrashesAccounts) {
  p::LogRecord warn{1'700'000'000'123, "main", p::LogLevel::Warn, "down", 42, 7, "Net"};
  p::LogRecord kernel{1'700'000'000'123, "kernel", p::LogLevel::Info, "up", 1, 1, ""};
  p::AccountSummary alice{7, "alice", "com.example", std::nullopt};
  p::AccountSummary bob{8, "bob", "com.google", "com.google.android.gms"};
  check({
      {{"logs", "system"},
       rs::Logs{{{warn, kernel}}},
       rq::GetLogs{"system", std::nullopt},
       0,
       "11-14 22:13:20.123    42     7 W Net: down\n11-14 22:13:20.123     1     1 I kernel: up\n",
       ""},
      {{"logs"}, rs::Logs{}, rq::GetLogs{}, 0, "", ""},
      {{"crashes"},
       rs::CrashRecords{
           {{{1'700'000'000'123, "com.example.app", 139, {"a", "b"}}, {5, "com.example.other", std::nullopt, {}}}}},
       rq::GetCrashRecords{},
       0,
       "1700000000123 com.example.app exit=139\n  a\n  b\n5 com.example.other exit=signal\n",
       ""},
      {{"crashes"}, rs::Logs{}, rq::GetCrashRecords{}, 1, "", "korvo: unexpected admin payload: Logs([])\n"},
      {{"accounts"},
       rs::Accounts{{{alice, bob}}},
       rq::ListAccounts{},
       0,
       "id=7 name=alice type=com.example owner=<none>\nid=8 name=bob type=com.google owner=com.google.android.gms\n",
       ""},
      {{"reauthenticate-account", "12"},
       rs::Ack{},
       rq::ReauthenticateAccount{12},
       0,
       "reauthentication requested for account 12\n",
       ""},
      {{"reauthenticate-account", "13"},
       rs::Error{"no account 13"},
       rq::ReauthenticateAccount{13},
       1,
       "",
       "korvo: no account 13\n"},
      {{"reauthenticate-account", "0"},
       std::nullopt,
       std::nullopt,
       1,
       "",
       "korvo: account_id must be greater than zero\n"},
  });
}

TEST_F(CommandReports, StoresListAndInstallWithoutWaiting) {
  rs::AppStores stores{{{store("fdroid", "F-Droid", false), store("aurora", "Aurora Store", true)}}};
  check({
      {{"stores", "list"},
       stores,
       rq::ListAppStores{},
       0,
       "fdroid       available  F-Droid\naurora       installed  Aurora Store\n",
       ""},
      {{"stores", "install", "aurora"}, stores, rq::ListAppStores{}, 0, "aurora is already installed\n", ""},
      {{"stores", "install", "Fdroid"},
       stores,
       rq::ListAppStores{},
       1,
       "",
       "korvo: unknown store id `Fdroid` (try `korvo stores list`)\n"},
      {{"stores", "list"},
       rs::Extensions{},
       rq::ListAppStores{},
       1,
       "",
       "korvo: unexpected admin payload: Extensions([])\n"},
  });
  // Neither lookup asked for an install.
  for (const auto& sent : admin_requests()) EXPECT_EQ(sent, "ListAppStores");

  // The daemon refusing the install ends the command before any wait.
  daemon->script(DaemonSocket::Admin, "ListAppStores", reply::Admin{stores, std::nullopt});
  daemon->script(DaemonSocket::Admin, "InstallAppStore", reply::Admin{rs::Error{"no network"}, std::nullopt});
  auto refused = korvo({"stores", "install", "fdroid"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "korvo: no network\n");
  EXPECT_EQ(admin_requests().back(), p::to_text_form(p::AdminRequestPayload{rq::InstallAppStore{"fdroid"}}));
}

// A line that echoes what the user typed escapes its control characters as a report field
// does: an argument drives the terminal no more than the daemon's text, nor starts a line.
TEST_F(CommandReports, LinesThatEchoAnArgumentEscapeItsControlCharacters) {
  const std::string typed = "\x1b[31m\nkorvo: ok", seen = "\\u{1b}[31m\\nkorvo: ok";
  const std::string file = dir / (typed + ".json"), file_seen = dir / (seen + ".json");
  p::InputProfile profile;
  profile.schema_version = 1;
  profile.id = p::ProfileId{{*p::Uuid::parse("00000000-0000-4000-8000-000000000001")}};
  p::AppStoreEntry installed = store(typed, "Odd", true);
  check({
      {{"extensions", "install", typed + ".zip", "--no-wait"}, rs::Ack{}, rq::InstallExtension{typed + ".zip", true, false}, 0,
       "installing extension bundle " + seen + ".zip (live enabled)...\n", ""},
      {{"extensions", "set-live", typed, "off"}, rs::Ack{}, rq::SetExtensionLiveMode{typed, false}, 0,
       seen + " live mode disabled\n", ""},
      {{"extensions", "uninstall", typed}, rs::Ack{}, rq::UninstallExtension{typed}, 0, "uninstalled extension " + seen + "\n", ""},
      {{"stores", "install", typed}, rs::AppStores{{{installed}}}, rq::ListAppStores{}, 0, seen + " is already installed\n", ""},
      {{"package-cache", "refresh", typed}, rs::Ack{}, rq::RefreshPackageDiscovery{typed}, 0,
       "refreshed package cache for " + seen + "\n", ""},
      {{"controls", "export", "00000000-0000-4000-8000-000000000001", file}, rs::InputProfile{{profile}},
       rq::GetInputProfile{profile.id.value}, 0, "exported 00000000-0000-4000-8000-000000000001 to " + file_seen + "\n", ""},
      {{"performance", "detail", "start", typed}, rs::Ack{}, rq::SetPerformanceDetailed{typed, true}, 0,
       "detailed collection started for " + seen + "\n", ""},
  });
  EXPECT_TRUE(fs::is_regular_file(file));

  p::PerformanceSessionRecord session;
  session.performance_session_id = 5;
  daemon->script(DaemonSocket::Admin, "GetPerformanceSession", reply::Admin{rs::PerformanceSession{{session}}, std::nullopt});
  daemon->script(DaemonSocket::Admin, "GetPerformanceSamples",
                 reply::Admin{rs::PerformanceSamples{{p::PerformanceSamplePage{.performance_session_id = 5}}}, std::nullopt});
  fs::remove(file);
  const auto exported = korvo({"performance", "export", "5", "--output", file});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "exported performance session 5 to " + file_seen + "\n");
  EXPECT_TRUE(fs::is_regular_file(file));
}

}  // namespace
}  // namespace korvo::cli
