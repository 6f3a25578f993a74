// The daemon's own life: what it leaves on disk, and that held connections end when it stops.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "korvo/protocol/json.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/wait_clock.hpp"

#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::testing {
namespace {

namespace p = protocol;

TEST(TestDaemon, StopEndsHeldConnectionsAndRemovesItsFiles) {
  TempDir dir;
  auto daemon = *TestDaemon::start(dir / "run", {}, {.bind_protocol_socket = true});
  EXPECT_TRUE(fs::exists(dir / "run/launcher-daemon.pid"));
  EXPECT_TRUE(fs::exists(daemon->socket_path(DaemonSocket::Protocol)));
  std::string admin = daemon->socket_path(DaemonSocket::Admin);

  daemon->script(DaemonSocket::Admin, "ListSessions", reply::Silence{});
  auto silent = transport::connect_unix_stream(admin);
  ASSERT_TRUE(silent);
  ASSERT_TRUE(transport::write_frame(silent->get(), p::message::AdminRequest{{2, p::request::ListSessions{}}}));
  auto subscription = transport::open_shell_event_subscription(admin);
  ASSERT_TRUE(subscription);
  ASSERT_TRUE(daemon->wait_for_requests(2));

  // Shutdown is answered, then the daemon goes by itself.
  auto ack = transport::send_admin_request(admin, p::request::Shutdown{});
  ASSERT_TRUE(ack) << ack.error().text;
  daemon->wait_until_stopped();
  auto ended = transport::read_frame(silent->get());
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().kind, ErrorKind::UnexpectedEof);
  EXPECT_FALSE(transport::read_frame(subscription->get()));
  for (const char* name : {"launcher-daemon.pid", "launcher-bootstrap.sock", "launcher-admin.sock", "launcher-protocol.sock"}) {
    EXPECT_FALSE(fs::exists(dir.path / "run" / name)) << name;
  }
}

TEST(TestDaemon, KeepsTheInputProfilesItIsGiven) {
  TempDir dir;
  p::InputProfile profile;
  profile.id = p::ProfileId{{*p::Uuid::parse("00000000-0000-0000-0000-000000000001")}};
  profile.revision = 1;
  DaemonInventory inventory;
  inventory.input_profiles = InputProfileStore{{profile}, {}};
  auto daemon = *TestDaemon::start(dir / "run", inventory);
  const std::string admin = daemon->socket_path(DaemonSocket::Admin);
  auto ask = [&](p::AdminRequestPayload payload) { return *transport::send_admin_request(admin, std::move(payload)); };

  profile.revision = 2;
  ASSERT_TRUE(ask(p::request::SaveInputProfile{profile}).holds_alternative<p::response::InputProfile>());
  EXPECT_EQ(ask(p::request::GetInputProfile{profile.id.value}), p::AdminResponsePayload(p::response::InputProfile{{profile}}));
  EXPECT_EQ(ask(p::request::GetInputProfile{p::Uuid{}}), p::AdminResponsePayload(p::response::InputProfile{}));
  auto assigned = ask(p::request::AssignInputProfile{"com.a", profile.id.value});
  ASSERT_TRUE(assigned.holds_alternative<p::response::InputProfileAssignments>());
  EXPECT_EQ(assigned.get_if<p::response::InputProfileAssignments>()->value.packages.at("com.a").value, profile.id.value);
  ask(p::request::ClearAppInputProfile{"com.a"});
  const InputProfileStore kept = *daemon->inventory().input_profiles;
  EXPECT_EQ(kept.profiles, std::vector<p::InputProfile>{profile});
  EXPECT_TRUE(kept.assignments.packages.empty());
  EXPECT_EQ(kept.assignments.revision, 2u);
}

TEST(TestDaemon, KeepsTheAppSettingsAndAnswersAHeldRequestWhenReleased) {
  TempDir dir;
  DaemonInventory inventory;
  inventory.app_settings = AppSettingsStore{};
  inventory.app_settings->permissions = {{"com.a", "android.permission.CAMERA", p::PermissionState::Undecided},
                                         {"com.b", "android.permission.CAMERA", p::PermissionState::Denied}};
  auto daemon = *TestDaemon::start(dir / "run", inventory);
  const std::string admin = daemon->socket_path(DaemonSocket::Admin);
  auto ask = [&](p::AdminRequestPayload payload) { return *transport::send_admin_request(admin, std::move(payload)); };
  auto camera_of_a = [&] {
    return ask(p::request::GetPermissions{"com.a"}).get_if<p::response::Permissions>()->value.at(0).state;
  };

  daemon->script(DaemonSocket::Admin, "SetPermission", reply::Held{});
  std::thread held([&] { ask(p::request::SetPermission{"com.a", "android.permission.CAMERA", p::PermissionState::Granted}); });
  ASSERT_TRUE(daemon->wait_for_requests(1));
  EXPECT_EQ(camera_of_a(), p::PermissionState::Undecided);  // not applied while held
  daemon->release_held();
  held.join();
  EXPECT_EQ(camera_of_a(), p::PermissionState::Granted);
  EXPECT_EQ(ask(p::request::GetPermissions{"com.b"}).get_if<p::response::Permissions>()->value.size(), 1u);

  ask(p::request::SetAppRenderResolution{"com.a", p::RenderResolutionPolicy::NativeWindow});
  ask(p::request::SetAppGraphicsBackend{"com.a", p::GraphicsBackend::Host});
  EXPECT_EQ(ask(p::request::GetAppGraphicsBackend{"com.a"}),
            p::AdminResponsePayload(p::response::AppGraphicsBackend{{p::GraphicsBackend::Host}}));
  ask(p::request::ClearAppGraphicsBackend{"com.a"});
  EXPECT_EQ(ask(p::request::GetAppGraphicsBackend{"com.a"}), p::AdminResponsePayload(p::response::AppGraphicsBackend{}));
  const auto policy = ask(p::request::GetGraphicsPolicySettings{}).get_if<p::response::GraphicsPolicySettings>()->value;
  EXPECT_EQ(policy.app_render_resolution_overrides,
            (std::vector<p::AppRenderResolutionOverride>{{"com.a", p::RenderResolutionPolicy::NativeWindow}}));
}

TEST(TestDaemon, KeepsTheDisplaySettingsFromAFreshDaemonsDefault) {
  TempDir dir;
  auto daemon = *TestDaemon::start(dir / "run", {});
  const std::string admin = daemon->socket_path(DaemonSocket::Admin);
  auto ask = [&](p::AdminRequestPayload payload) { return *transport::send_admin_request(admin, std::move(payload)); };
  auto effective = [&](const std::string& package) {
    return ask(p::request::GetEffectiveDisplaySettings{package}).get_if<p::response::EffectiveDisplaySettings>()->value;
  };

  EXPECT_EQ(effective("com.a"), (p::LauncherDisplayConfig{720, 1280, 320}));
  ask(p::request::SetAppDisplaySettings{"com.a", {1280, 720, 160}});
  ask(p::request::SetAppDisplaySettings{"com.b", {800, 600, 120}});
  ask(p::request::SetAppDisplaySettings{"com.a", {1920, 1080, 240}});
  EXPECT_EQ(ask(p::request::SetDefaultDisplaySettings{{1, 2, 3}}),
            p::AdminResponsePayload(p::response::DisplaySettings{
                {{{1, 2, 3}, {{"com.a", {1920, 1080, 240}}, {"com.b", {800, 600, 120}}}}}}));
  ask(p::request::ClearAppDisplaySettings{"com.a"});
  EXPECT_EQ(effective("com.a"), (p::LauncherDisplayConfig{1, 2, 3}));
  EXPECT_EQ(effective("com.b"), (p::LauncherDisplayConfig{800, 600, 120}));
}

// The program's run with both its outputs kept.
Result<CapturedOutput> captured(std::vector<std::string> argv) {
  return run_process({.argv = std::move(argv),
                      .environment = current_environment(),
                      .stdout_mode = StdioMode::Capture,
                      .stderr_mode = StdioMode::Capture});
}

// The demo's daemon as the demo starts it (korvo-test-daemon --daemonize --demo), asked for its
// answers and its install progress; shut down at the end.
struct DemoProgram : ::testing::Test {
  void SetUp() override {
    auto started = spawn_process({.argv = {KORVO_TEST_DAEMON_BIN, "--daemonize", "--runtime-dir", dir / "run", "--demo"},
                                  .environment = current_environment(),
                                  .stdout_mode = StdioMode::Null});
    ASSERT_TRUE(started);
    ASSERT_EQ(started->wait().value_or(-1), 0);
  }
  void TearDown() override { (void)transport::send_admin_request(admin, p::request::Shutdown{}); }
  p::AdminResponsePayload ask(p::AdminRequestPayload payload) {
    auto reply = transport::send_admin_request(admin, std::move(payload));
    return reply ? *reply : p::AdminResponsePayload(p::response::Error{reply.error().text});
  }
  // The progress records of one kind the subscription gets, up to one whose phase ends the install.
  template <class Progress>
  std::vector<Progress> progress_until(const UniqueFd& events, std::function<bool(const Progress&)> ends) {
    std::vector<Progress> seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (seen.empty() || !ends(seen.back())) {
      auto frame = transport::read_frame(events.get(), until);
      if (!frame) break;
      if (const auto* event = std::get_if<p::message::AdminNotification>(&*frame))
        if (const auto* progress = event->value.payload.template get_if<Progress>()) seen.push_back(*progress);
    }
    return seen;
  }

  TempDir dir;
  const std::string admin = dir / "run/launcher-admin.sock";
};

// An app's options load whole (the controls read the host's gamepads), and its store installs
// phase by phase to done, then lists as installed.
TEST_F(DemoProgram, OpensAnAppsOptionsAndInstallsItsStorePhaseByPhase) {
  EXPECT_TRUE(ask(p::request::GetHostGamepads{}).holds_alternative<p::response::HostGamepads>());

  auto events = transport::open_shell_event_subscription(admin);
  ASSERT_TRUE(events);
  ASSERT_EQ(ask(p::request::InstallAppStore{"demo-store"}), p::AdminResponsePayload(p::response::Ack{}));
  using Phase = p::AppStoreInstallPhase;
  using Progress = p::notification::AppStoreInstallProgress;
  std::vector<std::pair<Phase, int>> phases;
  for (const Progress& progress : progress_until<Progress>(*events, [](const Progress& p) { return p.phase == Phase::Done; })) {
    EXPECT_EQ(progress.store_id, "demo-store");
    phases.emplace_back(progress.phase, progress.progress_percent);
  }
  EXPECT_EQ(phases, (std::vector<std::pair<Phase, int>>{{Phase::Resolving, 0},
                                                         {Phase::Downloading, 40},
                                                         {Phase::Downloading, 100},
                                                         {Phase::Installing, 100},
                                                         {Phase::Done, 100}}));
  const p::AdminResponsePayload listed = ask(p::request::ListAppStores{});
  const auto* stores = listed.get_if<p::response::AppStores>();
  ASSERT_NE(stores, nullptr);
  ASSERT_EQ(stores->value.size(), 1u);
  EXPECT_TRUE(stores->value[0].installed);
}

// A bundle installs phase by phase under its file name, the name the launcher shows the install
// by, to done; it then lists as an installed extension, which uninstalls. A path that names no
// file fails at its validation, with the reason.
TEST_F(DemoProgram, InstallsABundlePhaseByPhaseToAnExtensionThatUninstalls) {
  using Phase = p::ExtensionInstallPhase;
  using Progress = p::notification::ExtensionInstallProgress;
  const auto installs = [&](const std::string& bundle) {
    auto events = transport::open_shell_event_subscription(admin);
    EXPECT_TRUE(events);
    EXPECT_EQ(ask(p::request::InstallExtension{bundle, true, false}), p::AdminResponsePayload(p::response::Ack{}));
    std::vector<std::tuple<std::string, Phase, int, std::string>> seen;
    if (!events) return seen;
    for (const Progress& progress : progress_until<Progress>(*events, [](const Progress& p) {
           return p.phase == Phase::Done || p.phase == Phase::Failed;
         })) {
      EXPECT_EQ(progress.operation_id, progress.extension_id);
      seen.emplace_back(progress.extension_id, progress.phase, progress.progress_percent, progress.detail.value_or(""));
    }
    return seen;
  };
  const std::string bundle = dir / "Pad Tools.zip";
  ASSERT_TRUE(write_file(bundle, "PK"));
  using Seen = std::vector<std::tuple<std::string, Phase, int, std::string>>;
  EXPECT_EQ(installs(bundle), (Seen{{"Pad Tools", Phase::Validating, 0, ""},
                                    {"Pad Tools", Phase::InstallingArtifacts, 0, ""},
                                    {"Pad Tools", Phase::InstallingApks, 50, ""},
                                    {"Pad Tools", Phase::InstallingApks, 100, ""},
                                    {"Pad Tools", Phase::RunningSetup, 100, ""},
                                    {"Pad Tools", Phase::Starting, 100, ""},
                                    {"Pad Tools", Phase::Done, 100, ""}}));
  const auto listed = [&] {
    std::vector<std::pair<std::string, bool>> ids;
    const p::AdminResponsePayload reply = ask(p::request::ListExtensions{});
    if (const auto* extensions = reply.get_if<p::response::Extensions>())
      for (const p::ExtensionEntry& e : extensions->value) ids.emplace_back(e.id, e.installed);
    return ids;
  };
  EXPECT_EQ(listed(), (std::vector<std::pair<std::string, bool>>{{"gamepad-bridge", true}, {"Pad Tools", true}}));
  EXPECT_EQ(ask(p::request::UninstallExtension{"Pad Tools"}), p::AdminResponsePayload(p::response::Ack{}));
  EXPECT_EQ(listed(), (std::vector<std::pair<std::string, bool>>{{"gamepad-bridge", true}}));

  const std::string missing = dir / "gone.zip";
  EXPECT_EQ(installs(missing), (Seen{{"gone", Phase::Validating, 0, ""},
                                     {"gone", Phase::Failed, 0, missing + ": No such file or directory (os error 2)"}}));
  EXPECT_EQ(listed().size(), 1u);
}

// Each archive the demo names is a file, a tar that holds SYSTEM.md, in a directory of the
// daemon's own outside its runtime directory, which goes when the daemon stops.
TEST_F(DemoProgram, NamesADiagnosticArchiveThatExistsUntilItStops) {
  const p::AdminResponsePayload reply = ask(p::request::CreateDiagnosticArchive{});
  const auto* created = reply.get_if<p::response::DiagnosticArchiveCreated>();
  ASSERT_NE(created, nullptr) << p::to_json(reply);
  EXPECT_EQ(created->warning_count, 0u);
  const std::string archive = created->path;
  EXPECT_FALSE(archive.starts_with(dir.str())) << archive;
  auto listed = captured({"tar", "-tf", archive});
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->success()) << listed->err;
  EXPECT_EQ(listed->out, "SYSTEM.md\n");
  // Made again for the next request, at the same place.
  fs::remove(archive);
  ASSERT_EQ(ask(p::request::CreateDiagnosticArchive{}), reply);
  EXPECT_TRUE(fs::is_regular_file(archive));

  ASSERT_TRUE(transport::send_admin_request(admin, p::request::Shutdown{}));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (fs::exists(fs::path(archive).parent_path()) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(fs::exists(fs::path(archive).parent_path())) << archive;
}

// Each diagnostics switch keeps what it is set to for the daemon's life, apart from the other;
// what the session runs with stays as it started, so the saved change waits for a restart.
TEST_F(DemoProgram, EachDiagnosticsSwitchKeepsWhatItIsSetTo) {
  using Audio = p::response::AudioDiagnosticsSettings;
  using Graphics = p::response::GraphicsDiagnosticsSettings;
  EXPECT_EQ(ask(p::request::GetAudioDiagnosticsSettings{}), p::AdminResponsePayload(Audio{false, false}));
  EXPECT_EQ(ask(p::request::SetAudioDiagnosticsSettings{true}), p::AdminResponsePayload(Audio{true, false}));
  EXPECT_EQ(ask(p::request::GetAudioDiagnosticsSettings{}), p::AdminResponsePayload(Audio{true, false}));
  EXPECT_EQ(ask(p::request::GetGraphicsDiagnosticsSettings{}), p::AdminResponsePayload(Graphics{false, false}));
  EXPECT_EQ(ask(p::request::SetGraphicsDiagnosticsSettings{true}), p::AdminResponsePayload(Graphics{true, false}));
  EXPECT_EQ(ask(p::request::SetAudioDiagnosticsSettings{false}), p::AdminResponsePayload(Audio{false, false}));
  EXPECT_EQ(ask(p::request::GetGraphicsDiagnosticsSettings{}), p::AdminResponsePayload(Graphics{true, false}));
}

// Every starting point makes a new profile of the given name under an id of its own, which the
// daemon then lists, gives by its id and lets an app be assigned.
TEST_F(DemoProgram, EachStartingPointMakesAProfileThatIsListedAndAssigned) {
  using T = p::InputProfileTemplate;
  std::vector<p::InputProfile> made;
  for (T layout : {T::Blank, T::NativeGamepad, T::KeyboardMouse, T::TouchDualStick, T::TouchSingleStick}) {
    const std::string name = "Controls " + p::to_text_form(layout);
    const p::AdminResponsePayload reply = ask(p::request::CreateInputProfileFromTemplate{layout, name});
    const auto* created = reply.get_if<p::response::InputProfile>();
    ASSERT_TRUE(created && created->value) << p::to_json(reply);
    const p::InputProfile& profile = *created->value;
    EXPECT_EQ(profile.name, name);
    EXPECT_EQ(profile.revision, 1u);
    // A blank profile binds nothing; the touch layouts lay out the controls their actions name.
    EXPECT_EQ(profile.bindings.empty(), layout == T::Blank) << name;
    EXPECT_EQ(profile.variants.empty(), layout != T::TouchDualStick && layout != T::TouchSingleStick) << name;
    for (const p::InputProfile& earlier : made) EXPECT_NE(earlier.id, profile.id) << name;
    EXPECT_EQ(ask(p::request::GetInputProfile{profile.id.value}),
              p::AdminResponsePayload(p::response::InputProfile{{profile}}));
    made.push_back(profile);
  }
  EXPECT_EQ(ask(p::request::ListInputProfiles{}), p::AdminResponsePayload(p::response::InputProfiles{{made}}));
  const p::AdminResponsePayload assigned = ask(p::request::AssignInputProfile{"com.example.racer", made[1].id.value});
  ASSERT_TRUE(assigned.holds_alternative<p::response::InputProfileAssignments>()) << p::to_json(assigned);
  const auto& packages = assigned.get_if<p::response::InputProfileAssignments>()->value.packages;
  EXPECT_EQ(packages.at("com.example.racer"), made[1].id);
}

// The logs hold a few lines of the last seconds, oldest first: all of them, one source's, or the
// newest of either up to a count.
TEST_F(DemoProgram, GivesItsLogLinesByTheSourceAndCountAskedFor) {
  const auto logs = [&](std::optional<std::string> source, std::optional<std::uint32_t> count) {
    const p::AdminResponsePayload reply = ask(p::request::GetLogs{std::move(source), count});
    const auto* records = reply.get_if<p::response::Logs>();
    EXPECT_NE(records, nullptr) << p::to_json(reply);
    return records ? records->value : std::vector<p::LogRecord>{};
  };
  const std::vector<p::LogRecord> all = logs(std::nullopt, std::nullopt);
  ASSERT_GE(all.size(), 3u);
  const std::uint64_t now = WaitClock::system_unix_ms();
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_LE(all[i].timestamp_ms, now);
    EXPECT_GT(all[i].timestamp_ms + 60'000, now);
    if (i > 0) {
      EXPECT_LE(all[i - 1].timestamp_ms, all[i].timestamp_ms);
    }
  }
  std::vector<p::LogRecord> system;
  for (const p::LogRecord& record : all)
    if (record.source == "system") system.push_back(record);
  ASSERT_FALSE(system.empty());
  ASSERT_LT(system.size(), all.size());
  EXPECT_EQ(logs("system", std::nullopt), system);
  EXPECT_EQ(logs("system", 500), system);
  EXPECT_EQ(logs("system", 1), std::vector<p::LogRecord>{system.back()});
  EXPECT_EQ(logs(std::nullopt, 2), std::vector<p::LogRecord>(all.end() - 2, all.end()));
  EXPECT_EQ(logs(std::nullopt, 0), std::vector<p::LogRecord>{});
  EXPECT_EQ(logs("System", std::nullopt), std::vector<p::LogRecord>{});
}

// --help is no unknown argument: the usage on standard output, naming every option, exit 0.
TEST(TestDaemonProgram, HelpPrintsTheUsageOfEveryOption) {
  auto helped = captured({KORVO_TEST_DAEMON_BIN, "--help"});
  ASSERT_TRUE(helped);
  EXPECT_TRUE(helped->success()) << helped->err;
  EXPECT_EQ(helped->err, "");
  EXPECT_TRUE(helped->out.starts_with("usage: korvo-test-daemon ")) << helped->out;
  for (const char* option : {"--daemonize", "--runtime-dir DIR", "--demo", "--protocol-socket", "--start-delay-ms N",
                             "--record FILE", "--answer VARIANT PAYLOAD_JSON", "--help"})
    EXPECT_NE(helped->out.find(std::string("\n  ") + option), std::string::npos) << option;
}

}  // namespace
}  // namespace korvo::testing
