// The daemon's own life: what it leaves on disk, and that held connections end when it stops.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "korvo/protocol/extension_install.hpp"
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

// Two connections are held open across the shutdown, one waiting for an answer that never comes
// and one subscribed to shell events. Both must end with the daemon, and so must the pid file and
// the sockets, the optional protocol socket included.
TEST(TestDaemon, StopEndsHeldConnectionsAndRemovesItsFiles) {
  TempDir dir;
  auto daemon = *TestDaemon::start(dir / "run", {}, {.bind_protocol_socket = true});
  EXPECT_TRUE(fs::exists(dir / "run/launcher-daemon.pid"));
  EXPECT_TRUE(fs::exists(daemon->socket_path(DaemonSocket::Protocol)));
  std::string admin = daemon->socket_path(DaemonSocket::Admin);

  // The script has to be in place before the request is sent. Silence leaves ListSessions
  // unanswered, so the connection stays open with a request pending on it.
  daemon->script(DaemonSocket::Admin, "ListSessions", reply::Silence{});
  auto silent = transport::connect_unix_stream(admin);
  ASSERT_TRUE(silent);
  ASSERT_TRUE(transport::write_frame(silent->get(), p::message::AdminRequest{{2, p::request::ListSessions{}}}));
  auto subscription = transport::open_shell_event_subscription(admin);
  ASSERT_TRUE(subscription);
  // The ListSessions request and the subscription make the two requests. Without this wait
  // Shutdown could overtake them, and the daemon would have no held connection to end.
  ASSERT_TRUE(daemon->wait_for_requests(2));

  // Shutdown is answered, then the daemon goes by itself.
  auto ack = transport::send_admin_request(admin, p::request::Shutdown{});
  ASSERT_TRUE(ack) << ack.error().text;
  daemon->wait_until_stopped();
  // The wait above comes first, so both reads look at a daemon that is gone. UnexpectedEof says
  // the connection was closed without a frame: the silent request gets no late answer on the way
  // out.
  auto ended = transport::read_frame(silent->get());
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().kind, ErrorKind::UnexpectedEof);
  EXPECT_FALSE(transport::read_frame(subscription->get()));
  // All the names are checked even when one is left behind, because EXPECT goes on after a failure
  // and the streamed name tells which file it was.
  for (const char* name : {"launcher-daemon.pid", "launcher-bootstrap.sock", "launcher-admin.sock", "launcher-protocol.sock"}) {
    EXPECT_FALSE(fs::exists(dir.path / "run" / name)) << name;
  }
}

// A client that never lets go of its connection (a launcher or a korvo that does not end) fails
// the case at the daemon's stop, and the failure names the process that holds it. The client
// asks for an answer larger than the socket holds and never reads it, so the daemon is held in
// its send until the client goes.
TEST(TestDaemon, ACaseWhoseDaemonIsStillHeldAtItsStopFails) {
  TempDir dir;
  auto daemon = *TestDaemon::start(dir / "run");
  // 16 << 20 is 16,777,216 bytes. Only the size of the body matters, since the client never reads
  // it, so blanks do.
  daemon->script(DaemonSocket::Admin, "ListSessions", reply::Body{std::string(16 << 20, ' ')});
  auto held = transport::connect_unix_stream(daemon->socket_path(DaemonSocket::Admin));
  ASSERT_TRUE(held);
  ASSERT_TRUE(transport::write_frame(held->get(), p::message::AdminRequest{{2, p::request::ListSessions{}}}));
  // The daemon must have the request before it is stopped; otherwise it might not yet be in its
  // send, and the stop could go through with nothing held.
  ASSERT_TRUE(daemon->wait_for_requests(1));
  // The macro passes only if the statement raises exactly one nonfatal failure holding this text,
  // and it catches failures of the calling thread alone, so stop() has to report from here and not
  // from a thread of the daemon. The client's end is held by this very process, hence getpid(). By
  // its own text the failure comes 10 s after the stop, so the case is a slow one.
  EXPECT_NONFATAL_FAILURE(daemon->stop(), fmt::format("still serves 1 connection 10 s after it was stopped: pid {} (",
                                                      ::getpid()));
  // Let go only after the failure was caught: with the connection closed before stop(), nothing
  // would hold the daemon and the expected failure would not come.
  held->reset();
}

// The daemon starts with one profile at revision 1 and no assignments. The case saves, reads,
// assigns and clears through the admin socket, then compares the daemon's own store with what the
// requests should have left.
TEST(TestDaemon, KeepsTheInputProfilesItIsGiven) {
  TempDir dir;
  p::InputProfile profile;
  profile.id = p::ProfileId{{*p::Uuid::parse("00000000-0000-0000-0000-000000000001")}};
  profile.revision = 1;
  DaemonInventory inventory;
  inventory.input_profiles = InputProfileStore{{profile}, {}};
  auto daemon = *TestDaemon::start(dir / "run", inventory);
  const std::string admin = daemon->socket_path(DaemonSocket::Admin);
  // The result is dereferenced unchecked, so this helper is for requests that must be answered.
  // The payload is moved on, as each one is sent once.
  auto ask = [&](p::AdminRequestPayload payload) { return *transport::send_admin_request(admin, std::move(payload)); };

  // The local profile is changed first and then sent, so it doubles as the expected value below:
  // the daemon must hand back revision 2 as it was saved, neither the old 1 nor a number of its
  // own.
  profile.revision = 2;
  ASSERT_TRUE(ask(p::request::SaveInputProfile{profile}).holds_alternative<p::response::InputProfile>());
  EXPECT_EQ(ask(p::request::GetInputProfile{profile.id.value}), p::AdminResponsePayload(p::response::InputProfile{{profile}}));
  // An id the store does not have is answered with an InputProfile response that holds no profile,
  // not with an Error.
  EXPECT_EQ(ask(p::request::GetInputProfile{p::Uuid{}}), p::AdminResponsePayload(p::response::InputProfile{}));
  auto assigned = ask(p::request::AssignInputProfile{"com.a", profile.id.value});
  ASSERT_TRUE(assigned.holds_alternative<p::response::InputProfileAssignments>());
  EXPECT_EQ(assigned.get_if<p::response::InputProfileAssignments>()->value.packages.at("com.a").value, profile.id.value);
  // Clearing removes the package's entry, not the profile: below, the store still has the profile
  // while its assignments are empty.
  ask(p::request::ClearAppInputProfile{"com.a"});
  // The state is read from the running daemon and not from the local inventory, which still shows
  // what the daemon was started with.
  const InputProfileStore kept = *daemon->inventory().input_profiles;
  EXPECT_EQ(kept.profiles, std::vector<p::InputProfile>{profile});
  EXPECT_TRUE(kept.assignments.packages.empty());
  // The assignments count their own changes: the assign makes 1 and the clear makes 2. Saving the
  // profile does not count here.
  EXPECT_EQ(kept.assignments.revision, 2u);
}

// One case for the per-app settings and for the Held reply. A held request is neither answered nor
// applied until release_held(), while other requests are served as usual.
TEST(TestDaemon, KeepsTheAppSettingsAndAnswersAHeldRequestWhenReleased) {
  TempDir dir;
  DaemonInventory inventory;
  // The store is optional in the inventory, so it has to be created before its permissions can be
  // filled in through the arrow.
  inventory.app_settings = AppSettingsStore{};
  inventory.app_settings->permissions = {{"com.a", "android.permission.CAMERA", p::PermissionState::Undecided},
                                         {"com.b", "android.permission.CAMERA", p::PermissionState::Denied}};
  auto daemon = *TestDaemon::start(dir / "run", inventory);
  const std::string admin = daemon->socket_path(DaemonSocket::Admin);
  auto ask = [&](p::AdminRequestPayload payload) { return *transport::send_admin_request(admin, std::move(payload)); };
  // The response is a temporary that lives to the end of the return statement; the state is copied
  // out of it before it goes. at(0) is the one permission seeded for com.a.
  auto camera_of_a = [&] {
    return ask(p::request::GetPermissions{"com.a"}).get_if<p::response::Permissions>()->value.at(0).state;
  };

  daemon->script(DaemonSocket::Admin, "SetPermission", reply::Held{});
  // The request blocks until its answer comes, so it needs a thread of its own; sent from the
  // test's thread it would wait forever for the release further down.
  std::thread held([&] { ask(p::request::SetPermission{"com.a", "android.permission.CAMERA", p::PermissionState::Granted}); });
  // Makes the next check mean something: without the wait, Undecided might be read only because
  // the SetPermission had not arrived yet.
  ASSERT_TRUE(daemon->wait_for_requests(1));
  EXPECT_EQ(camera_of_a(), p::PermissionState::Undecided);  // not applied while held
  daemon->release_held();
  // The thread ends once its request has been answered, so after the join the change must be
  // visible. Reading right after release_held() would race with it.
  held.join();
  EXPECT_EQ(camera_of_a(), p::PermissionState::Granted);
  // Two permissions were seeded, one for each package, so a size of 1 shows that the answer is
  // limited to the package asked for.
  EXPECT_EQ(ask(p::request::GetPermissions{"com.b"}).get_if<p::response::Permissions>()->value.size(), 1u);

  // Two settings of the same app are made and only the graphics backend is cleared again. The
  // render resolution must still be in the policy at the end, which shows that one clear does not
  // wipe the other setting.
  ask(p::request::SetAppRenderResolution{"com.a", p::RenderResolutionPolicy::NativeWindow});
  ask(p::request::SetAppGraphicsBackend{"com.a", p::GraphicsBackend::Host});
  EXPECT_EQ(ask(p::request::GetAppGraphicsBackend{"com.a"}),
            p::AdminResponsePayload(p::response::AppGraphicsBackend{{p::GraphicsBackend::Host}}));
  ask(p::request::ClearAppGraphicsBackend{"com.a"});
  // With no backend chosen the answer is an empty AppGraphicsBackend, not an Error.
  EXPECT_EQ(ask(p::request::GetAppGraphicsBackend{"com.a"}), p::AdminResponsePayload(p::response::AppGraphicsBackend{}));
  const auto policy = ask(p::request::GetGraphicsPolicySettings{}).get_if<p::response::GraphicsPolicySettings>()->value;
  EXPECT_EQ(policy.app_render_resolution_overrides,
            (std::vector<p::AppRenderResolutionOverride>{{"com.a", p::RenderResolutionPolicy::NativeWindow}}));
}

// A change of an app's ABI or of the graphics policy is answered with the whole of what it
// changed, as the clients read it: every app's ABI but auto, the whole policy.
TEST(TestDaemon, AnswersAnAbiOrGraphicsPolicyChangeWithTheWholeSettings) {
  TempDir dir;
  DaemonInventory inventory = demo_inventory();
  inventory.app_settings = AppSettingsStore{};
  auto daemon = *TestDaemon::start(dir / "run", inventory);
  const std::string admin = daemon->socket_path(DaemonSocket::Admin);
  // A failed transport becomes an Error payload with its text, so a comparison below fails and
  // shows the reason instead of dereferencing a missing answer.
  auto ask = [&](p::AdminRequestPayload payload) {
    auto reply = transport::send_admin_request(admin, std::move(payload));
    return reply ? *reply : p::AdminResponsePayload(p::response::Error{reply.error().text});
  };
  using Abi = p::AbiPreference;
  // Builds the whole expected answer from a list of overrides. The comparison depends on their
  // order, so the order in which the daemon lists apps is part of what is checked.
  const auto abi = [](std::vector<p::AppAbiOverride> overrides) {
    return p::AdminResponsePayload(p::response::AbiSettings{{{std::move(overrides)}}});
  };

  EXPECT_EQ(ask(p::request::GetAppAbiPreference{"com.example.racer"}), p::AdminResponsePayload(p::response::AppAbiPreference{}));
  EXPECT_EQ(ask(p::request::SetAppAbiPreference{"com.example.racer", Abi::ForceX86_64}),
            abi({{"com.example.racer", Abi::ForceX86_64}}));
  // racer was set first, yet notes is listed first: the order is neither that of the changes nor
  // the alphabetical one of the package names.
  EXPECT_EQ(ask(p::request::SetAppAbiPreference{"org.example.notes", Abi::ForceArm64V8a}),
            abi({{"org.example.notes", Abi::ForceArm64V8a}, {"com.example.racer", Abi::ForceX86_64}}));
  EXPECT_EQ(ask(p::request::GetAppAbiPreference{"com.example.racer"}),
            p::AdminResponsePayload(p::response::AppAbiPreference{{Abi::ForceX86_64}}));
  // Setting Auto takes the app off the list just as a clear does, so only racer is left; after its
  // clear the list is empty.
  EXPECT_EQ(ask(p::request::SetAppAbiPreference{"org.example.notes", Abi::Auto}), abi({{"com.example.racer", Abi::ForceX86_64}}));
  EXPECT_EQ(ask(p::request::ClearAppAbiPreference{"com.example.racer"}), abi({}));
  EXPECT_EQ(ask(p::request::GetAppAbiSettings{}), abi({}));

  // A local copy of what the daemon should hold. Each step changes it and then sends the matching
  // request, so each answer is compared with the sum of all changes so far and a setting lost on
  // the way shows up at once. It starts from default values, which a daemon with a fresh settings
  // store must match in the fields left untouched.
  p::LauncherGraphicsPolicySettings policy;
  // Captures the policy by reference, so each call gives the state at that moment. Captured by
  // value, it would keep comparing with the defaults.
  const auto policy_now = [&] { return p::AdminResponsePayload(p::response::GraphicsPolicySettings{{policy}}); };
  const p::GraphicsCompatProfile mali = p::graphics_compat::Predefined{{p::PredefinedGraphicsProfile::MaliG720}};
  policy.global_preference = p::GraphicsPreference::PreferGles;
  policy.global_compat_profile = mali;
  EXPECT_EQ(ask(p::request::SetGlobalGraphicsPolicy{p::GraphicsPreference::PreferGles, mali}), policy_now());
  policy.global_render_resolution = p::RenderResolutionPolicy::NativeWindow;
  EXPECT_EQ(ask(p::request::SetGlobalRenderResolution{p::RenderResolutionPolicy::NativeWindow}), policy_now());
  // A second choice for an app replaces its first.
  ask(p::request::SetAppGraphicsPolicy{"com.a", p::GraphicsPreference::Default, p::graphics_compat::Host{}});
  // One entry is expected, with PreferVulkan; a daemon that appended the second choice would
  // answer with two for com.a.
  policy.app_overrides = {{"com.a", p::GraphicsPreference::PreferVulkan, p::graphics_compat::Host{}}};
  EXPECT_EQ(ask(p::request::SetAppGraphicsPolicy{"com.a", p::GraphicsPreference::PreferVulkan, p::graphics_compat::Host{}}),
            policy_now());
  policy.app_render_resolution_overrides = {{"com.a", p::RenderResolutionPolicy::AppControlled}};
  EXPECT_EQ(ask(p::request::SetAppRenderResolution{"com.a", p::RenderResolutionPolicy::AppControlled}), policy_now());
  // The resolution overrides and the graphics overrides are separate lists: clearing com.a's
  // resolution must leave its PreferVulkan entry, which goes only with the next request.
  policy.app_render_resolution_overrides.clear();
  EXPECT_EQ(ask(p::request::ClearAppRenderResolution{"com.a"}), policy_now());
  policy.app_overrides.clear();
  EXPECT_EQ(ask(p::request::ClearAppGraphicsPolicy{"com.a"}), policy_now());
  EXPECT_EQ(ask(p::request::GetGraphicsPolicySettings{}), policy_now());
}

// An app's effective settings are its own if it has any, otherwise the default of the moment. The
// case walks through both, from a daemon given an empty inventory to a changed default.
TEST(TestDaemon, KeepsTheDisplaySettingsFromAFreshDaemonsDefault) {
  TempDir dir;
  auto daemon = *TestDaemon::start(dir / "run", {});
  const std::string admin = daemon->socket_path(DaemonSocket::Admin);
  auto ask = [&](p::AdminRequestPayload payload) { return *transport::send_admin_request(admin, std::move(payload)); };
  auto effective = [&](const std::string& package) {
    return ask(p::request::GetEffectiveDisplaySettings{package}).get_if<p::response::EffectiveDisplaySettings>()->value;
  };

  // Nothing was given at the start, so 720, 1280, 320 is the daemon's own default, and an app it
  // has never been told about gets it.
  EXPECT_EQ(effective("com.a"), (p::LauncherDisplayConfig{720, 1280, 320}));
  ask(p::request::SetAppDisplaySettings{"com.a", {1280, 720, 160}});
  ask(p::request::SetAppDisplaySettings{"com.b", {800, 600, 120}});
  // A second setting for com.a replaces the first. Below, com.a appears once, with 1920, 1080,
  // 240, and still before com.b although it was set last.
  ask(p::request::SetAppDisplaySettings{"com.a", {1920, 1080, 240}});
  // The answer to a changed default carries the overrides along, so this one comparison covers the
  // three app settings above as well.
  EXPECT_EQ(ask(p::request::SetDefaultDisplaySettings{{1, 2, 3}}),
            p::AdminResponsePayload(p::response::DisplaySettings{
                {{{1, 2, 3}, {{"com.a", {1920, 1080, 240}}, {"com.b", {800, 600, 120}}}}}}));
  ask(p::request::ClearAppDisplaySettings{"com.a"});
  // Without its own settings com.a falls back to the default as it is now, 1, 2, 3, and not to the
  // 720, 1280, 320 it started from. com.b keeps its own.
  EXPECT_EQ(effective("com.a"), (p::LauncherDisplayConfig{1, 2, 3}));
  EXPECT_EQ(effective("com.b"), (p::LauncherDisplayConfig{800, 600, 120}));
}

// An extension install goes by the label its client follows it by, the operation and the
// extension alike, whatever the bundle's name: the blank and the dot stems too.
TEST(TestDaemon, NamesAnExtensionInstallByItsClientsLabel) {
  TempDir dir;
  DaemonInventory inventory;
  // A step of zero leaves no pause between the phases, which keeps the loop over all these bundles
  // short.
  inventory.modules = ModuleStore{.extension_install_step = std::chrono::milliseconds(0)};
  auto daemon = *TestDaemon::start(dir / "run", inventory);
  const std::string admin = daemon->socket_path(DaemonSocket::Admin);
  const std::string bundles[] = {
      "/dir/Pad Tools.zip", "/dir/a.b.zip", "/dir/.ext", "/dir/pad.zip//", "/dir/ .ext", "/dir/\u3000\t.ext",
      "/dir/..",            "/",            "/dir/..ext", "/dir/...zip",   "/dir/.",     ".",
  };
  for (const std::string& bundle : bundles) {
    // The expected name comes from the function a client would call, not from a text written here,
    // so the case checks that the daemon and its clients agree on it.
    const std::string name = p::extension_install_label(bundle);
    SCOPED_TRACE(bundle);
    // Subscribed before the install is asked for, so that its first progress record cannot be
    // missed. Each bundle gets a new subscription and sees no records of the one before.
    auto events = transport::open_shell_event_subscription(admin);
    ASSERT_TRUE(events);
    ASSERT_EQ(*transport::send_admin_request(admin, p::request::InstallExtension{bundle, false, false}),
              p::AdminResponsePayload(p::response::Ack{}));
    // None of them is a file: validating, then failed.
    std::vector<std::pair<std::string, std::optional<std::string>>> names;
    // One deadline for the whole install, not for each frame. When it passes, the read fails and
    // the assertion ends the case instead of leaving it to hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (bool failed = false; !failed;) {
      auto frame = transport::read_frame(events->get(), until);
      ASSERT_TRUE(frame) << frame.error().text;
      const auto* event = std::get_if<p::message::AdminNotification>(&*frame);
      // The pointer leads into the frame, which lasts for one turn of the loop; what is kept is
      // copied into names below. Frames of any other kind are skipped.
      const auto* progress =
          event ? event->value.payload.get_if<p::notification::ExtensionInstallProgress>() : nullptr;
      if (progress == nullptr) continue;
      names.emplace_back(progress->extension_id, progress->operation_id);
      failed = progress->phase == p::ExtensionInstallPhase::Failed;
    }
    // Two equal entries, one for validating and one for failed, each with the name as extension id
    // and as operation id. An extra or missing phase fails here as well as a wrong name.
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::optional<std::string>>>(2, {name, name})));
  }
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
  // The program started here ends with 0 while the daemon runs on in the background. The cases
  // send requests straight after this without waiting for the socket, so they rely on the program
  // not returning before the daemon can be reached.
  void SetUp() override {
    auto started = spawn_process({.argv = {KORVO_TEST_DAEMON_BIN, "--daemonize", "--runtime-dir", dir / "run", "--demo"},
                                  .environment = current_environment(),
                                  .stdout_mode = StdioMode::Null});
    ASSERT_TRUE(started);
    // A wait that itself fails counts as -1, so it cannot pass for a clean exit.
    ASSERT_EQ(started->wait().value_or(-1), 0);
  }
  // The daemon has left the process that was started, so this request is what ends it. The result
  // is dropped because a case may have shut the daemon down already, as the one on diagnostic
  // archives does.
  void TearDown() override { (void)transport::send_admin_request(admin, p::request::Shutdown{}); }
  p::AdminResponsePayload ask(p::AdminRequestPayload payload) {
    auto reply = transport::send_admin_request(admin, std::move(payload));
    return reply ? *reply : p::AdminResponsePayload(p::response::Error{reply.error().text});
  }
  // The progress records of one kind the subscription gets, up to one whose phase ends the install.
  template <class Progress>
  std::vector<Progress> progress_until(const UniqueFd& events, std::function<bool(const Progress&)> ends) {
    std::vector<Progress> seen;
    // The deadline covers all the records together. When it passes or the connection ends, the
    // loop breaks and returns what has come so far, so the caller's comparison shows where the
    // install got stuck.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The empty check must come first, since back() on an empty vector is undefined.
    while (seen.empty() || !ends(seen.back())) {
      auto frame = transport::read_frame(events.get(), until);
      if (!frame) break;
      // Other frames are passed over, and a matching record is copied, because the frame it lies
      // in goes at the end of the turn.
      if (const auto* event = std::get_if<p::message::AdminNotification>(&*frame))
        if (const auto* progress = event->value.payload.template get_if<Progress>()) seen.push_back(*progress);
    }
    return seen;
  }

  // Must stay ahead of admin: members are initialised in the order they are declared, and the
  // socket path is built from this directory. Each case gets a new fixture, so a directory and a
  // daemon of its own.
  TempDir dir;
  const std::string admin = dir / "run/launcher-admin.sock";
};

// An app's options load whole (the controls read the host's gamepads), and its store installs
// phase by phase to done, then lists as installed.
TEST_F(DemoProgram, OpensAnAppsOptionsAndInstallsItsStorePhaseByPhase) {
  EXPECT_TRUE(ask(p::request::GetHostGamepads{}).holds_alternative<p::response::HostGamepads>());

  // The subscription comes before the request, otherwise the Resolving record could be gone before
  // anyone listens.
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
  // Compared whole, so order, repeats and percentages all count: Downloading is reported twice, at
  // 40 and at 100, and the number stays at 100 from there to Done.
  EXPECT_EQ(phases, (std::vector<std::pair<Phase, int>>{{Phase::Resolving, 0},
                                                         {Phase::Downloading, 40},
                                                         {Phase::Downloading, 100},
                                                         {Phase::Installing, 100},
                                                         {Phase::Done, 100}}));
  // Kept in a variable because the pointer taken from it on the next line is used in all the
  // checks that follow.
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
  // Runs one install and returns its records for comparison. Each call subscribes anew and before
  // its request, so it sees its own install from the first phase on.
  const auto installs = [&](const std::string& bundle) {
    auto events = transport::open_shell_event_subscription(admin);
    EXPECT_TRUE(events);
    EXPECT_EQ(ask(p::request::InstallExtension{bundle, true, false}), p::AdminResponsePayload(p::response::Ack{}));
    std::vector<std::tuple<std::string, Phase, int, std::string>> seen;
    // ASSERT macros return without a value and cannot be used in a lambda that returns one, hence
    // EXPECT above and this explicit way out before events is dereferenced.
    if (!events) return seen;
    // Ends on Failed as well as on Done; waiting for Done alone, a failed install would use up the
    // whole 15 s.
    for (const Progress& progress : progress_until<Progress>(*events, [](const Progress& p) {
           return p.phase == Phase::Done || p.phase == Phase::Failed;
         })) {
      EXPECT_EQ(progress.operation_id, progress.extension_id);
      seen.emplace_back(progress.extension_id, progress.phase, progress.progress_percent, progress.detail.value_or(""));
    }
    return seen;
  };
  const std::string bundle = dir / "Pad Tools.zip";
  // Two bytes are enough here: the install needs the file to exist, and it goes through to Done
  // without a complete archive.
  ASSERT_TRUE(write_file(bundle, "PK"));
  using Seen = std::vector<std::tuple<std::string, Phase, int, std::string>>;
  EXPECT_EQ(installs(bundle), (Seen{{"Pad Tools", Phase::Validating, 0, ""},
                                    {"Pad Tools", Phase::InstallingArtifacts, 0, ""},
                                    {"Pad Tools", Phase::InstallingApks, 50, ""},
                                    {"Pad Tools", Phase::InstallingApks, 100, ""},
                                    {"Pad Tools", Phase::RunningSetup, 100, ""},
                                    {"Pad Tools", Phase::Starting, 100, ""},
                                    {"Pad Tools", Phase::Done, 100, ""}}));
  // Lists ids with their installed flag. Any answer other than Extensions gives an empty list,
  // which then fails the comparison.
  const auto listed = [&] {
    std::vector<std::pair<std::string, bool>> ids;
    const p::AdminResponsePayload reply = ask(p::request::ListExtensions{});
    if (const auto* extensions = reply.get_if<p::response::Extensions>())
      for (const p::ExtensionEntry& e : extensions->value) ids.emplace_back(e.id, e.installed);
    return ids;
  };
  EXPECT_EQ(listed(), (std::vector<std::pair<std::string, bool>>{{"gamepad-bridge", true}, {"Pad Tools", true}}));
  EXPECT_EQ(ask(p::request::UninstallExtension{"Pad Tools"}), p::AdminResponsePayload(p::response::Ack{}));
  // An uninstalled extension leaves the list altogether; it does not stay on with its flag at
  // false.
  EXPECT_EQ(listed(), (std::vector<std::pair<std::string, bool>>{{"gamepad-bridge", true}}));

  const std::string missing = dir / "gone.zip";
  // The failure stops at 0 percent, right after validating. Its detail is the full path as it was
  // sent, followed by the system's message, while the name is still the short "gone".
  EXPECT_EQ(installs(missing), (Seen{{"gone", Phase::Validating, 0, ""},
                                     {"gone", Phase::Failed, 0, missing + ": No such file or directory (os error 2)"}}));
  // The failed install has left no entry: gamepad-bridge is the only one, as before.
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
  // The runtime directory lies inside dir, so a path that does not start with dir is outside the
  // runtime directory and outside everything the test removes itself.
  EXPECT_FALSE(archive.starts_with(dir.str())) << archive;
  // Listing it with tar shows that the file can be read as an archive; the exact output below also
  // rules out a second entry.
  auto listed = captured({"tar", "-tf", archive});
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->success()) << listed->err;
  EXPECT_EQ(listed->out, "SYSTEM.md\n");
  // Made again for the next request, at the same place.
  fs::remove(archive);
  // Equal replies mean the same path and the same warning count, so a client that kept the first
  // path finds the new archive there.
  ASSERT_EQ(ask(p::request::CreateDiagnosticArchive{}), reply);
  EXPECT_TRUE(fs::is_regular_file(archive));

  ASSERT_TRUE(transport::send_admin_request(admin, p::request::Shutdown{}));
  // The answer to Shutdown comes before the daemon has finished, so the removal is polled for
  // every 10 ms, up to 5 s. The parent directory is watched and not just the file, since it has to
  // go too.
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
  // The first field is the saved setting and follows each change; the second tells what the
  // session runs with and stays false throughout.
  EXPECT_EQ(ask(p::request::GetAudioDiagnosticsSettings{}), p::AdminResponsePayload(Audio{false, false}));
  EXPECT_EQ(ask(p::request::SetAudioDiagnosticsSettings{true}), p::AdminResponsePayload(Audio{true, false}));
  EXPECT_EQ(ask(p::request::GetAudioDiagnosticsSettings{}), p::AdminResponsePayload(Audio{true, false}));
  EXPECT_EQ(ask(p::request::GetGraphicsDiagnosticsSettings{}), p::AdminResponsePayload(Graphics{false, false}));
  EXPECT_EQ(ask(p::request::SetGraphicsDiagnosticsSettings{true}), p::AdminResponsePayload(Graphics{true, false}));
  // Audio goes off after graphics went on. If the two shared one value, the graphics answer on the
  // next line would come back as false.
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
    // The profile in the answer is optional, so both the kind of the answer and its content are
    // checked before it is dereferenced.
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
  // The list holds exactly the profiles made here, in the order they were made, so the demo starts
  // with none of its own.
  EXPECT_EQ(ask(p::request::ListInputProfiles{}), p::AdminResponsePayload(p::response::InputProfiles{{made}}));
  const p::AdminResponsePayload assigned = ask(p::request::AssignInputProfile{"com.example.racer", made[1].id.value});
  ASSERT_TRUE(assigned.holds_alternative<p::response::InputProfileAssignments>()) << p::to_json(assigned);
  const auto& packages = assigned.get_if<p::response::InputProfileAssignments>()->value.packages;
  EXPECT_EQ(packages.at("com.example.racer"), made[1].id);
}

// The logs hold a few lines of the last seconds, oldest first: all of them, one source's, or the
// newest of either up to a count.
TEST_F(DemoProgram, GivesItsLogLinesByTheSourceAndCountAskedFor) {
  // Leaving out the source or the count means no limit by it. A wrong kind of answer is reported
  // and gives an empty list, so the case goes on without a null pointer.
  const auto logs = [&](std::optional<std::string> source, std::optional<std::uint32_t> count) {
    const p::AdminResponsePayload reply = ask(p::request::GetLogs{std::move(source), count});
    const auto* records = reply.get_if<p::response::Logs>();
    EXPECT_NE(records, nullptr) << p::to_json(reply);
    return records ? records->value : std::vector<p::LogRecord>{};
  };
  const std::vector<p::LogRecord> all = logs(std::nullopt, std::nullopt);
  // Has to stop the case when it fails, since the last two records are taken with end() - 2
  // further down.
  ASSERT_GE(all.size(), 3u);
  // Taken after the logs were fetched, so no record may carry a later time.
  const std::uint64_t now = WaitClock::system_unix_ms();
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_LE(all[i].timestamp_ms, now);
    // Written as an addition to stay clear of unsigned subtraction. With now at 1,000,000 a record
    // of 940,001 passes and one of 940,000 is too old.
    EXPECT_GT(all[i].timestamp_ms + 60'000, now);
    if (i > 0) {
      EXPECT_LE(all[i - 1].timestamp_ms, all[i].timestamp_ms);
    }
  }
  std::vector<p::LogRecord> system;
  for (const p::LogRecord& record : all)
    if (record.source == "system") system.push_back(record);
  ASSERT_FALSE(system.empty());
  // Some other source must have lines too; otherwise a daemon that ignored the source would pass
  // the checks below.
  ASSERT_LT(system.size(), all.size());
  EXPECT_EQ(logs("system", std::nullopt), system);
  EXPECT_EQ(logs("system", 500), system);
  // Lines come oldest first, so the newest one is the last of the list, and a count of 1 must give
  // that and not the first.
  EXPECT_EQ(logs("system", 1), std::vector<p::LogRecord>{system.back()});
  EXPECT_EQ(logs(std::nullopt, 2), std::vector<p::LogRecord>(all.end() - 2, all.end()));
  // A count of 0 gives no lines, unlike a count left out, which gives all. The source is matched
  // with its case, so "System" finds nothing.
  EXPECT_EQ(logs(std::nullopt, 0), std::vector<p::LogRecord>{});
  EXPECT_EQ(logs("System", std::nullopt), std::vector<p::LogRecord>{});
}

// The running app's capture is followed live and with detail until the app is stopped; then it
// is one more finished session. Every session's observations come whole in pages of any size.
TEST_F(DemoProgram, CapturesTheRunningAppsPerformanceUntilItStops) {
  const auto live = [&] {
    const p::AdminResponsePayload reply = ask(p::request::GetPerformanceLive{"display-1"});
    const auto* snapshot = reply.get_if<p::response::PerformanceLive>();
    EXPECT_NE(snapshot, nullptr) << p::to_json(reply);
    return snapshot ? snapshot->value : p::PerformanceLiveSnapshot{};
  };
  const auto status = [&] {
    const p::AdminResponsePayload reply = ask(p::request::GetPerformanceStatus{});
    const auto* status = reply.get_if<p::response::PerformanceStatus>();
    EXPECT_NE(status, nullptr) << p::to_json(reply);
    return status ? status->value : p::PerformanceStatus{};
  };
  // Gives each listed session as its id and status, in the daemon's order. The limit bounds how
  // many come back.
  const auto sessions = [&](std::optional<std::string> package, std::uint32_t limit) {
    std::vector<std::pair<std::uint64_t, p::PerformanceSessionStatus>> out;
    const p::AdminResponsePayload reply = ask(p::request::ListPerformanceSessions{std::move(package), std::nullopt, limit});
    if (const auto* listed = reply.get_if<p::response::PerformanceSessions>())
      for (const p::PerformanceSessionRecord& r : listed->value) out.emplace_back(r.performance_session_id, r.status);
    return out;
  };
  using S = p::PerformanceSessionStatus;
  using Listed = std::vector<std::pair<std::uint64_t, S>>;

  const p::PerformanceLiveSnapshot running = live();
  ASSERT_TRUE(running.session);
  EXPECT_EQ(running.session->package_name, "org.example.notes");
  EXPECT_TRUE(running.latest_frame && running.latest_device);
  EXPECT_FALSE(running.latest_processes.empty());
  // A display without a session gives an empty snapshot here, while asking for detail on the same
  // display is refused further down.
  EXPECT_EQ(ask(p::request::GetPerformanceLive{"display-9"}),
            p::AdminResponsePayload(p::response::PerformanceLive{{p::PerformanceLiveSnapshot{}}}));
  EXPECT_EQ(sessions(std::nullopt, 50), (Listed{{3, S::Running}, {2, S::Completed}, {1, S::Completed}}));
  // The filter must apply before the limit: the newest session, 3, belongs to org.example.notes,
  // so taking one session first and filtering then would give nothing.
  EXPECT_EQ(sessions("com.example.racer", 1), (Listed{{2, S::Completed}}));
  EXPECT_EQ(status().active_sessions, 1u);

  EXPECT_EQ(ask(p::request::SetPerformanceDetailed{"display-1", true}), p::AdminResponsePayload(p::response::Ack{}));
  EXPECT_EQ(status().detailed_display_session_id, "display-1");
  EXPECT_TRUE(ask(p::request::SetPerformanceDetailed{"display-9", true}).holds_alternative<p::response::Error>());

  // A page at a time, of one observation or of more than there are: the same whole.
  for (std::uint64_t id : {1, 3}) {
    std::vector<p::PerformanceSamplePage> wholes;
    for (std::uint32_t limit : {1u, 600u}) {
      // Only the session id and the three lists are filled in. next_offset stays unset, so the two
      // wholes compare by their observations and not by how they were paged.
      p::PerformanceSamplePage whole{.performance_session_id = id};
      std::optional<std::uint64_t> offset = 0;
      // Ends when a page gives no next offset. The bound of ten pages keeps offsets that never end
      // from looping forever; that case shows in the check after the loop.
      for (int pages = 0; offset && pages < 10; ++pages) {
        const p::AdminResponsePayload reply = ask(p::request::GetPerformanceSamples{id, *offset, limit});
        const auto* page = reply.get_if<p::response::PerformanceSamples>();
        ASSERT_NE(page, nullptr) << p::to_json(reply);
        whole.frame_buckets.insert(whole.frame_buckets.end(), page->value.frame_buckets.begin(), page->value.frame_buckets.end());
        whole.process_samples.insert(whole.process_samples.end(), page->value.process_samples.begin(),
                                     page->value.process_samples.end());
        whole.device_samples.insert(whole.device_samples.end(), page->value.device_samples.begin(), page->value.device_samples.end());
        offset = page->value.next_offset;
      }
      EXPECT_FALSE(offset) << limit;
      wholes.push_back(whole);
    }
    EXPECT_EQ(wholes[0], wholes[1]) << id;
    // Keeps the comparison above from passing on two empty wholes.
    EXPECT_EQ(wholes[0].frame_buckets.size(), 3u);
  }
  EXPECT_TRUE(ask(p::request::GetPerformanceSamples{9, 0, 600}).holds_alternative<p::response::Error>());

  // Stopping the app has to show everywhere at once: no running app, no session, nothing live, and
  // no active capture in the status.
  EXPECT_EQ(ask(p::request::StopApp{"org.example.notes"}), p::AdminResponsePayload(p::response::Ack{}));
  EXPECT_EQ(ask(p::request::ListRunningApps{}), p::AdminResponsePayload(p::response::RunningApps{}));
  EXPECT_EQ(ask(p::request::ListSessions{}), p::AdminResponsePayload(p::response::Sessions{}));
  EXPECT_FALSE(live().session);
  // The record keeps its id, 3, and only its status changes; the end of the capture adds no second
  // record.
  EXPECT_EQ(sessions("org.example.notes", 50), (Listed{{3, S::Completed}}));
  EXPECT_EQ(status().active_sessions, 0u);
  // Detail was turned on above and never turned off by request, so it must end with the app it was
  // following.
  EXPECT_EQ(status().detailed_display_session_id, std::nullopt);
}

// What korvo's other commands change stays changed, and a request about something the demo does
// not have is refused.
TEST_F(DemoProgram, KeepsWhatTheOtherCommandsChange) {
  const auto refused = [](const p::AdminResponsePayload& reply) { return reply.holds_alternative<p::response::Error>(); };
  const p::AdminResponsePayload ack = p::response::Ack{};

  EXPECT_EQ(ask(p::request::ReauthenticateAccount{1}), ack);
  EXPECT_TRUE(refused(ask(p::request::ReauthenticateAccount{2})));

  // Turning live mode off also stops the extension from running, but it stays installed and
  // listed.
  EXPECT_EQ(ask(p::request::SetExtensionLiveMode{"gamepad-bridge", false}), ack);
  const auto extensions = ask(p::request::ListExtensions{}).get_if<p::response::Extensions>()->value;
  ASSERT_EQ(extensions.size(), 1u);
  EXPECT_FALSE(extensions[0].live_enabled);
  EXPECT_FALSE(extensions[0].running);
  EXPECT_TRUE(extensions[0].installed);
  EXPECT_TRUE(refused(ask(p::request::SetExtensionLiveMode{"no-such", true})));

  // A profile that goes takes its assignment with it.
  const auto made = ask(p::request::CreateInputProfileFromTemplate{p::InputProfileTemplate::Blank, "Pad"});
  const p::Uuid id = made.get_if<p::response::InputProfile>()->value->id.value;
  ask(p::request::AssignInputProfile{"com.example.racer", id});
  EXPECT_EQ(ask(p::request::DeleteInputProfile{id}), ack);
  EXPECT_EQ(ask(p::request::ListInputProfiles{}), p::AdminResponsePayload(p::response::InputProfiles{}));
  const auto assignments = ask(p::request::GetInputProfileAssignments{}).get_if<p::response::InputProfileAssignments>()->value;
  EXPECT_TRUE(assignments.packages.empty());
  // The assign made revision 1 and the deletion of the profile, which drops the assignment, made
  // 2: the deletion counts as a change of the assignments.
  EXPECT_EQ(assignments.revision, 2u);
  EXPECT_TRUE(refused(ask(p::request::DeleteInputProfile{id})));

  // Input reaches a synthetic pad that is set, and no other.
  p::HostGamepadDevice pad{.controller_id = 2, .name = "Demo pad"};
  const auto state = [](std::vector<p::HostGamepadDevice> devices) {
    return p::AdminResponsePayload(p::response::SyntheticGamepadState{{{std::move(devices), {}}}});
  };
  EXPECT_EQ(ask(p::request::GetSyntheticGamepadState{}), state({}));
  // The same request is accepted two lines down once the pad is set, so the refusal here comes
  // from the missing pad and not from the request.
  EXPECT_TRUE(refused(ask(p::request::InjectSyntheticGamepadButton{{.controller_id = 2, .pressed = true}})));
  EXPECT_EQ(ask(p::request::SetSyntheticGamepads{{pad}}), state({pad}));
  // Button and axis input is answered with the state of the pads, which stays equal to the pad as
  // it was set.
  EXPECT_EQ(ask(p::request::InjectSyntheticGamepadButton{{.controller_id = 2, .pressed = true}}), state({pad}));
  EXPECT_EQ(ask(p::request::InjectSyntheticGamepadAxes{{.controller_id = 2, .left_x = 0.5f}}), state({pad}));
  // A pad is set by now, but under id 2; input for id 0 must not reach it.
  EXPECT_TRUE(refused(ask(p::request::InjectSyntheticGamepadAxes{{.controller_id = 0}})));
  EXPECT_EQ(ask(p::request::ClearSyntheticGamepadRumble{}), state({pad}));
}

// --help is no unknown argument: the usage on standard output, naming every option, exit 0.
TEST(TestDaemonProgram, HelpPrintsTheUsageOfEveryOption) {
  auto helped = captured({KORVO_TEST_DAEMON_BIN, "--help"});
  ASSERT_TRUE(helped);
  EXPECT_TRUE(helped->success()) << helped->err;
  // Help that was asked for is no error, so nothing may go to standard error.
  EXPECT_EQ(helped->err, "");
  EXPECT_TRUE(helped->out.starts_with("usage: korvo-test-daemon ")) << helped->out;
  // The line break and two blanks before each option tie it to the start of an indented line, so
  // an option that is merely mentioned elsewhere, as in the first line, does not count as
  // described.
  for (const char* option : {"--daemonize", "--runtime-dir DIR", "--demo", "--protocol-socket", "--start-delay-ms N",
                             "--record FILE", "--answer VARIANT PAYLOAD_JSON", "--help"})
    EXPECT_NE(helped->out.find(std::string("\n  ") + option), std::string::npos) << option;
}

}  // namespace
}  // namespace korvo::testing
