// The runner's daemon client and the steps that go through it (provisioning, the target launch,
// the Capsule fixed entry), against the tests' daemon over real sockets.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "backend/daemon_client.hpp"
#include "backend/launcher_cli.hpp"
#include "extension_reconcile/provisioning.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/sha256.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "korvo/transport/unix_socket.hpp"
#include "post_start/capsule_launch.hpp"
#include "post_start/startup_timing.hpp"
#include "post_start/target_launch.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;
namespace p = protocol;
using korvo::testing::DaemonSocket;
using korvo::testing::TestDaemon;
namespace reply = korvo::testing::reply;

const std::string kGolden = std::string(KORVO_SOURCE_DIR) + "/korvo-remote-runner/tests/golden";

p::AppSummary app(std::string name, std::optional<std::uint64_t> version_code = std::nullopt) {
  p::AppSummary a;
  a.details = {{.package_name = std::move(name), .version_code = version_code}};
  return a;
}

p::LaunchedRuntimeSummary launched(std::string package) {
  p::LaunchedRuntimeSummary l;
  l.package_name = std::move(package);
  l.pid = 4242;
  l.display_session_id = "display-1";
  return l;
}

// One daemon per test in a temporary runtime directory, and a manifest that points at it with
// the bundle's korvo a recording fake.
struct DaemonFixture : ::testing::Test {
  TempDir dir;
  std::unique_ptr<TestDaemon> daemon;
  manifest::LaunchManifest m;
  std::string calls_file = dir / "calls";
  ProcessEnv env{Vars{{"PATH", "/usr/bin:/bin"}, {"KORVO_FAKE_CALLS", calls_file}}};
  FakeClock fake;
  WaitClock clock = fake.clock();
  RunnerBounds bounds = runner_bounds(env);

  void SetUp() override {
    daemon = std::move(*TestDaemon::start(dir / "run"));
    m = manifest_around_daemon(
        dir, *daemon, "[ \"$2\" != \"$KORVO_FAKE_KORVO_FAIL_VERB\" ] || { echo \"$KORVO_FAKE_KORVO_FAIL\"; exit 1; }\n");
  }
  std::string admin() const { return daemon->socket_path(DaemonSocket::Admin); }
  void answer(std::string variant, p::AdminResponsePayload payload, int times = 1) {
    daemon->script(DaemonSocket::Admin, std::move(variant), reply::Admin{std::move(payload)}, times);
  }
  std::vector<std::string> admin_variants() const {
    std::vector<std::string> out;
    for (const auto& r : daemon->requests()) out.push_back(r.socket == DaemonSocket::Admin ? r.variant : "bootstrap");
    return out;
  }
};

using DaemonClient = DaemonFixture;

TEST_F(DaemonClient, AcceptsOnlyTheExpectedAnswer) {
  p::ProtocolMessage toast = p::message::AdminNotification{{p::notification::CancelToast{7}}};
  struct Case {
    korvo::testing::Reply reply;
    std::string error;
  };
  const Case cases[] = {
      {reply::Admin{p::response::Error{"  no such extension  "}}, "  no such extension  "},
      {reply::Admin{p::response::InstalledApps{{{app("com.x")}}}},
       fmt::format("expected Extensions, got {}", p::text_form(p::AdminResponsePayload{p::response::InstalledApps{{{app("com.x")}}}}))},
      {reply::Message{toast}, fmt::format("unexpected admin response: {}", p::text_form(toast))},
  };
  for (const Case& c : cases) {
    daemon->script(DaemonSocket::Admin, "ListExtensions", c.reply);
    auto listed = runner_admin_list_extensions(admin(), bounds);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().text, c.error);
  }
  daemon->script(DaemonSocket::Bootstrap, "", reply::Bootstrap{p::bootstrap_response::Pong{}});
  EXPECT_EQ(runner_bootstrap_exchange(m.control_socket_path, bounds).error().text,
            fmt::format("unexpected bootstrap payload: {}", p::text_form(p::BootstrapResponsePayload{p::bootstrap_response::Pong{}})));
  EXPECT_EQ(runner_bootstrap_exchange(dir / "missing.sock", bounds).error().text, "No such file or directory (os error 2)");
}

TEST_F(DaemonClient, OneConnectionPerRequestAlwaysIdOne) {
  auto admin_path = runner_bootstrap_exchange(m.control_socket_path, bounds);
  ASSERT_TRUE(admin_path) << admin_path.error().text;
  EXPECT_EQ(*admin_path, admin());
  answer("LaunchApp", p::response::LaunchedRuntime{launched("com.x")});
  answer("WaitForFirstFrame", p::response::Ack{});
  auto run = runner_admin_launch_app(*admin_path, "com.x", std::nullopt, true, bounds);
  ASSERT_TRUE(run) << run.error().text;
  EXPECT_EQ(*run, launched("com.x"));
  EXPECT_TRUE(runner_admin_wait_for_first_frame(*admin_path, "display-1", 900, bounds));

  auto requests = daemon->requests();
  ASSERT_EQ(requests.size(), 3u);
  p::request::LaunchApp expected_launch;
  expected_launch.package_name = "com.x";
  expected_launch.headless = true;
  EXPECT_EQ(requests[0].message, p::ProtocolMessage(p::message::BootstrapRequest{{1, p::bootstrap_request::GetEndpointDiscovery{}}}));
  EXPECT_EQ(requests[1].message, p::ProtocolMessage(p::message::AdminRequest{{1, expected_launch}}));
  EXPECT_EQ(requests[2].message,
            p::ProtocolMessage(p::message::AdminRequest{{1, p::request::WaitForFirstFrame{"display-1", 900}}}));
}

using ProvisioningThroughDaemon = DaemonFixture;

p::AdminResponsePayload extensions(std::vector<p::ExtensionEntry> entries) {
  return p::response::Extensions{std::move(entries)};
}

p::ExtensionEntry entry(std::string id, std::string version, bool installed, bool live,
                        std::optional<std::string> sha256) {
  p::ExtensionEntry e;
  e.id = std::move(id);
  e.version = std::move(version);
  e.installed = installed;
  e.live_enabled = live;
  e.bundle_sha256 = std::move(sha256);
  return e;
}

TEST(ProvisioningDecision, RefusesNewerUnorderableAndOtherLiveModeCopies) {
  const std::string same(64, 'a'), other(64, 'b');
  RequiredExtension required{"com.x", "/b/x.kext", same, "1.9", true};
  using Kind = InstallDecision::Kind;
  struct Case {
    std::vector<p::ExtensionEntry> installed;
    Kind kind;
    std::string refusal;
  };
  const Case cases[] = {
      {{}, Kind::Install, ""},
      {{entry("com.x", "9", false, true, same)}, Kind::Install, ""},  // listed, not installed
      {{entry("com.x", "1.9", true, true, same)}, Kind::AlreadyInstalled, ""},
      {{entry("com.x", "1.9", true, false, same)}, Kind::Refuse,
       "extension com.x is installed with live mode off, but this release requires on; run `korvo extensions set-live "
       "com.x on` to accept it"},
      {{entry("com.x", "1.10.0", true, true, other)}, Kind::Refuse,
       "extension com.x 1.10.0 is newer than this release's 1.9; refusing to downgrade (use a release that ships 1.10.0 "
       "or newer; installed data is kept)"},
      {{entry("com.x", "1.2-beta", true, true, std::nullopt)}, Kind::Refuse,
       "cannot order extension com.x versions \"1.2-beta\" (installed) and \"1.9\" (release); refusing to replace it "
       "automatically"},
      {{entry("com.x", "1.9.0", true, false, other)}, Kind::Install, ""},
      {{entry("com.y", "99", true, true, other), entry("com.x", "+1.2", true, true, other)}, Kind::Install, ""},
  };
  for (const Case& c : cases) {
    InstallDecision d = extension_install_decision(c.installed, required);
    EXPECT_EQ(d.kind, c.kind) << c.refusal;
    EXPECT_EQ(d.refusal, c.refusal);
  }

  auto socket_of = [](std::optional<std::string> detail) {
    p::ExtensionEntry e;
    e.status_detail = std::move(detail);
    return extension_listing_control_socket(e);
  };
  EXPECT_EQ(socket_of(std::nullopt), std::nullopt);
  EXPECT_EQ(socket_of("running\u2003control_socket=/run/x.sock pid=3"), "/run/x.sock");
  EXPECT_EQ(socket_of("control_socket=rel.sock control_socket=/abs.sock"), std::nullopt);  // the first one decides
  EXPECT_EQ(socket_of("control_socket= /abs.sock"), std::nullopt);
  EXPECT_EQ(socket_of("socket=/abs.sock"), std::nullopt);
}

TEST_F(ProvisioningThroughDaemon, RequiredExtensionIsCheckedInstalledAndWaitedFor) {
  write_text(dir / "x.kext", "payload");
  const std::string digest = Sha256::hex(Sha256::of("payload"));
  m.extension_install = manifest::ExtensionInstall{
      .id = "com.x", .bundle_path = dir / "x.kext", .live_enabled = true, .sha256 = digest, .version = "2.0"};
  std::string control = dir / "x-control.sock";
  auto listener = transport::listen_unix_stream(control);
  ASSERT_TRUE(listener) << listener.error().text;
  p::ExtensionEntry running = entry("com.x", "2.0", true, true, digest);
  running.running = true;
  running.status_detail = "control_socket=" + control;
  p::ExtensionEntry stopped = running;
  stopped.running = false;
  answer("ListExtensions", extensions({}));  // the decision: not installed
  answer("ListExtensions", extensions({stopped}));
  answer("ListExtensions", extensions({running}));

  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(runner_ensure_required_extensions(m, {env, clock}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvo-remote-runner: installed extension com.x\nkorvo-remote-runner: extension com.x is ready\n");
  EXPECT_EQ(fake.sleeps, 1);
  ASSERT_EQ(calls(calls_file).size(), 1u);
  EXPECT_EQ(calls(calls_file)[0][0], "korvo");
  // The runner follows the install's progress on a subscription of its own beside the client.
  EXPECT_EQ(admin_variants(), (Lines{"bootstrap", "ListExtensions", "bootstrap", "SubscribeShellEvents",
                                     "ListExtensions", "ListExtensions"}));

  // A payload that is not the pinned one is refused before the daemon is asked.
  write_text(dir / "x.kext", "tampered");
  auto refused = runner_ensure_required_extensions(m, {env, clock});
  EXPECT_EQ(refused.error().text, fmt::format("extension payload {} has SHA-256 {}, expected {}", dir / "x.kext",
                                              Sha256::hex(Sha256::of("tampered")), digest));
  EXPECT_EQ(daemon->requests().size(), 6u);
}

TEST_F(ProvisioningThroughDaemon, ReadinessWaitGivesUpWithTheLastReason) {
  RequiredExtension required{"com.x", "/b/x.kext", std::string(64, 'a'), "1", false};
  std::string gone = dir / "gone.sock";
  auto waited = extension_reconcile_wait_ready(gone, required, kExtensionReadyTimeout, kExtensionReadyPoll, clock, bounds);
  EXPECT_EQ(waited.error().text, "required extension not ready after 120s: list extensions: No such file or directory "
                                 "(os error 2)");
  EXPECT_EQ(fake.sleeps, 480);

  // Each reason in turn; only the last one is reported.
  p::ExtensionEntry e = entry("com.x", "1", true, false, required.sha256);
  e.running = true;
  e.status_detail = "control_socket=" + gone;
  answer("ListExtensions", extensions({entry("com.y", "1", true, false, required.sha256)}));
  answer("ListExtensions", extensions({entry("com.x", "1", true, false, std::nullopt)}));
  answer("ListExtensions", extensions({entry("com.x", "1", true, true, required.sha256)}));
  answer("ListExtensions", extensions({entry("com.x", "1", true, false, required.sha256)}));
  answer("ListExtensions", extensions({e}));
  waited = extension_reconcile_wait_ready(admin(), required, std::chrono::milliseconds(1000), kExtensionReadyPoll, clock,
                                          bounds);
  EXPECT_EQ(waited.error().text,
            fmt::format("required extension not ready after 1s: extension com.x control socket {} is not accepting "
                        "connections",
                        gone));
  EXPECT_EQ(daemon->requests().size(), 5u);
}

TEST_F(ProvisioningThroughDaemon, PlainExtensionThenProvisionedAndInstallOnlyApks) {
  m.extension_install = manifest::ExtensionInstall{.id = "com.plain", .bundle_path = "/b/p.kext", .clear_data = true};
  m.provisioned_apks = {{"com.kept", 5, "/b/kept.apk"}, {"com.again", 5, "/b/again.apk"}};
  m.install_apk_paths = {"/b/only.apk"};
  answer("ListInstalledApps", p::response::InstalledApps{{{app("com.kept", 6), app("com.again", 5)}}});
  answer("InstallApp", p::response::InstalledApp{app("com.again")});
  answer("InstallApp", p::response::InstalledApp{app("com.only")});
  ProcessEnv clear_fails(Vars{{"PATH", "/usr/bin:/bin"}, {"KORVO_FAKE_CALLS", calls_file},
                              {"KORVO_FAKE_KORVO_FAIL_VERB", "uninstall"}, {"KORVO_FAKE_KORVO_FAIL", "not installed"}});

  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(runner_provision_packages(m, {clear_fails, clock}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvo-remote-runner: extension com.plain was not installed; clean install continues\n"
            "korvo-remote-runner: installed extension com.plain\n"
            "korvo-remote-runner: preserving newer installed package com.kept\n"
            "korvo-remote-runner: provisioned package com.again\n"
            "korvo-remote-runner: installed APK package com.only\n");
  Lines install = launcher_cli_extensions_install_command(m, *m.extension_install);
  install.front() = "korvo";
  EXPECT_EQ(calls(calls_file), (std::vector<Lines>{{"korvo", "extensions", "uninstall", "com.plain"}, install}));
  EXPECT_EQ(admin_variants(), (Lines{"bootstrap", "SubscribeShellEvents", "bootstrap", "ListInstalledApps", "InstallApp",
                                     "bootstrap", "InstallApp"}));

  // A clear that fails for another reason ends it before the install.
  ProcessEnv clear_broken(Vars{{"PATH", "/usr/bin:/bin"}, {"KORVO_FAKE_KORVO_FAIL_VERB", "uninstall"},
                               {"KORVO_FAKE_KORVO_FAIL", " disk full "}});
  EXPECT_EQ(runner_provision_packages(m, {clear_broken, clock}).error().text,
            "clear extension data for com.plain failed: disk full");

  m.extension_install.reset();
  // An installer that names another package stops provisioning; a refusal is named with its APK.
  m.install_apk_paths.clear();
  m.provisioned_apks.erase(m.provisioned_apks.begin());
  answer("InstallApp", p::response::InstalledApp{app("com.surprise")});
  EXPECT_EQ(runner_provision_packages(m, {env, clock}).error().text,
            "provisioned APK expected package com.again, installer returned com.surprise");
  answer("InstallApp", p::response::Error{"bad apk"});
  EXPECT_EQ(runner_provision_packages(m, {env, clock}).error().text,
            "provision package com.again from /b/again.apk: bad apk");
}

TEST_F(ProvisioningThroughDaemon, NothingToProvisionOpensNoConnection) {
  ASSERT_TRUE(runner_provision_packages(m, {env, clock}));
  EXPECT_TRUE(daemon->requests().empty());
  m.control_socket_path = dir / "missing.sock";
  m.install_apk_paths = {"/b/only.apk"};
  EXPECT_EQ(runner_provision_packages(m, {env, clock}).error().text,
            "connect admin socket for install-only APKs: No such file or directory (os error 2)");
}

// A clock on which each reading is 250 ms after the one before, so durations are exact.
struct SteppingClock {
  std::chrono::steady_clock::time_point t{};
  WaitClock clock() {
    return {[this] {
              auto now = t;
              t += std::chrono::milliseconds(250);
              return now;
            },
            [](std::chrono::milliseconds) {}, [] { return std::uint64_t{1700000000000}; }};
  }
};

using TargetLaunchThroughDaemon = DaemonFixture;

TEST_F(TargetLaunchThroughDaemon, TimingDocumentsOfSuccessLaunchErrorAndHeadlessFirstFrame) {
  m.apk_path = dir / "game.apk";
  SteppingClock stepping;
  WaitClock steps = stepping.clock();
  const std::string timing = dir / "session/benchmark/startup/timing.json";
  struct Case {
    std::string golden;
    manifest::EnvList env;
    std::optional<korvo::testing::Reply> launch;  // none: launched
    bool headless;
    std::string error, out;
  };
  const std::string launched_line = "installed com.example.game\nlaunched com.example.game pid=4242 session_id=display-1\n";
  const Case cases[] = {
      {"timing-success.json",
       {{"KORVO_REMOTE_BENCHMARK_ID", "b7"}, {"KORVO_REMOTE_BENCHMARK_RUN_ID", "b7-run-2"},
        {"KORVO_REMOTE_BENCHMARK_ITERATION", "2"}, {"KORVO_REMOTE_PROFILE", "desktop"},
        {"KORVO_REMOTE_BENCHMARK_WAIT_FOR_FIRST_FRAME", "1"}},
       std::nullopt, false, "", launched_line},
      {"timing-launch-error.json", {}, reply::Admin{p::response::Error{"package com.example.game is not installed"}}, false,
       "launch: package com.example.game is not installed", "installed com.example.game\n"},
      {"timing-headless-first-frame.json", {{"KORVO_REMOTE_BENCHMARK_WAIT_FOR_FIRST_FRAME", "1"}}, std::nullopt, true,
       "first-frame benchmark requested for a headless launch", launched_line},
  };
  for (const Case& c : cases) {
    m.env = c.env;
    answer("InstallApp", p::response::InstalledApp{app("com.example.game")});
    if (c.launch) daemon->script(DaemonSocket::Admin, "LaunchApp", *c.launch);
    else answer("LaunchApp", p::response::LaunchedRuntime{launched("com.example.game")});
    answer("WaitForFirstFrame", p::response::Ack{});
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto done = runner_install_and_launch_target(m, c.headless, {env, steps});
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.out) << c.golden;
    EXPECT_EQ(done ? "" : done.error().text, c.error);
    EXPECT_EQ(read_text(timing), read_text(kGolden + "/" + c.golden)) << err;
    // A snapshot is tried only after a launch that did not end in an error of its own.
    EXPECT_EQ(err.find("benchmark snapshot skipped") != std::string::npos, c.error.empty()) << err;
  }
}

TEST_F(TargetLaunchThroughDaemon, RefusedInstallLaunchesThePackageNamedByTheApk) {
  m.apk_path = dir / "game.apk";
  write_script(dir / "host-tools/aapt2", "#!/bin/sh\necho \"package: name='from.badging' versionCode='1'\"\nexit 3\n");
  answer("InstallApp", p::response::Error{"INSTALL_FAILED_VERSION_DOWNGRADE"});
  answer("LaunchApp", p::response::LaunchedRuntime{launched("from.badging")});
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(runner_install_and_launch_target(m, false, {env, clock}));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "launched from.badging pid=4242 session_id=display-1\n");
  EXPECT_TRUE(::testing::internal::GetCapturedStderr().starts_with(
      "korvo-remote-runner: install reported an error (continuing): INSTALL_FAILED_VERSION_DOWNGRADE\n"));

  // Without a package name nothing is launched and no document is written.
  fs::remove_all(m.session_dir);
  write_script(dir / "host-tools/aapt2", "#!/bin/sh\necho nothing\n");
  answer("InstallApp", p::response::Error{"no"});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(runner_install_and_launch_target(m, false, {env, clock}).error().text,
            "could not determine package name to launch");
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(m.session_dir));
  m.apk_path.reset();
  EXPECT_EQ(runner_install_and_launch_target(m, false, {env, clock}).error().text, "no apk to install");
}

using CapsuleLaunch = DaemonFixture;

TEST_F(CapsuleLaunch, ReconcilesTheBundleThenLaunchesTheFixedEntry) {
  EXPECT_EQ(runner_reconcile_capsule_and_launch_entry(m, false, bounds).error().text, "Capsule launch requires Capsule policy");
  m.capsule = manifest::CapsulePolicy{};
  m.capsule->esb_path = "/b/app.esb";
  m.capsule->primary_package = "com.capsule";
  answer("InstallApp", p::response::InstalledApp{app("com.other\n")});
  EXPECT_EQ(runner_reconcile_capsule_and_launch_entry(m, false, bounds).error().text,
            "Capsule ESB reconciled unexpected primary package \"com.other\\n\"; expected \"com.capsule\"");
  EXPECT_EQ(admin_variants(), (Lines{"bootstrap", "InstallApp"}));  // not launched

  answer("InstallApp", p::response::InstalledApp{app("com.capsule")});
  answer("LaunchApp", p::response::LaunchedRuntime{launched("com.capsule")});
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(runner_reconcile_capsule_and_launch_entry(m, true, bounds));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvo-remote-runner: Capsule fixed entry launched package=com.capsule pid=4242 session_id=display-1\n");
  p::request::LaunchApp expected;
  expected.package_name = "com.capsule";
  expected.headless = true;  // and no activity
  EXPECT_EQ(daemon->requests().back().message, p::ProtocolMessage(p::message::AdminRequest{{1, expected}}));
  EXPECT_FALSE(fs::exists(m.session_dir));  // no timing document

  m.control_socket_path = dir / "missing.sock";
  EXPECT_EQ(runner_reconcile_capsule_and_launch_entry(m, false, bounds).error().text,
            "connect admin socket for Capsule reconciliation: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace korvo::runner
