// The app commands in this process against the tests' daemon, on a clock whose sleeps pass at
// once: the staged stack start, the session wait, app launch and app entry.
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <fstream>
#include <thread>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "app_launch/app_commands.hpp"
#include "app_launch/session_wait.hpp"
#include "app_launch/staged_bundle.hpp"
#include "cli_process.hpp"
#include "korvo/manifest/environment.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/sha256.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/staged_manifest.hpp"
#include "korvo/testing/test_daemon.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace res = protocol::response;
namespace fs = korvo::testing::fs;
namespace reply = korvo::testing::reply;
using korvo::testing::DaemonSocket;
using korvo::testing::ScopedEnv;
using korvo::testing::StagedManifest;
using korvo::testing::TempDir;
using korvo::testing::TestDaemon;

// The stream closes at the end of its statement. A script written here can therefore be run at
// once, without the system refusing it as still open for writing.
void write_text(const std::string& path, std::string_view text, bool executable = false) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all);
}

// Gives empty text for a file that is not there, so a missing file shows up as a failed
// comparison.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Time that moves only when someone sleeps: a sleep of `d` adds `d` to `t` and returns at once, so
// a budget of a minute is used up without waiting. The functions that `clock` returns hold a
// pointer to this object, which therefore has to outlive them and stay where it is.
struct FakeClock {
  std::chrono::steady_clock::time_point t{};
  int sleeps = 0;
  std::function<void()> on_sleep;
  WaitClock clock() {
    return {[this] { return t; },
            [this](std::chrono::milliseconds d) {
              t += d;
              ++sleeps;
              // Runs after the count has gone up, so a hook that reads `sleeps` sees the number of
              // the present sleep, the first being 1.
              if (on_sleep) on_sleep();
            }};
  }
};

p::DeploymentReadinessProbe readiness(bool ready, std::vector<std::string> reasons = {}) {
  p::DeploymentReadinessProbe probe;
  probe.ready = ready;
  probe.failure_reasons = std::move(reasons);
  return probe;
}

p::LaunchedRuntimeSummary launched(std::string package, std::uint32_t pid, std::string session) {
  p::LaunchedRuntimeSummary s;
  s.package_name = std::move(package);
  s.pid = pid;
  s.display_session_id = std::move(session);
  return s;
}

// Without a session the app is listed but bound to none. Without a launcher the wait of app entry
// does not count it as alive, even when its session is the right one.
p::RunningAppSummary running(std::string package, std::optional<std::string> session,
                             std::optional<std::string> launcher = std::nullopt) {
  return {std::move(package), std::move(session), std::move(launcher)};
}

// Gives null when the request has no message, is not an admin request or carries another payload.
// The pointer leads into `r` and holds only as long as `r` does.
template <class T>
const T* admin_request(const korvo::testing::ReceivedRequest& r) {
  if (!r.message) return nullptr;
  auto* admin = std::get_if<p::message::AdminRequest>(&*r.message);
  return admin ? admin->value.payload.get_if<T>() : nullptr;
}

// One daemon per test, its bootstrap socket the control socket of a bundle in the same tree.
struct StagedStack : ::testing::Test {
  // Members are destroyed in reverse order, so the daemon ends before the tree that holds its
  // sockets is removed.
  TempDir dir;
  std::string runtime = dir / "run";
  std::unique_ptr<TestDaemon> daemon;
  StagedBundle bundle;
  FakeClock fake;
  // Stands before `surroundings`, whose function hands out its address, and so outlives it.
  std::atomic<bool> terminate{false};
  AppSurroundings surroundings;

  void SetUp() override {
    auto started = TestDaemon::start(runtime);
    ASSERT_TRUE(started) << started.error().text;
    daemon = std::move(*started);
    bundle.root = dir / "bundle";
    // The bundle's stack counts as up because a live daemon answers on its control socket. A test
    // that needs it down calls `daemon->stop()`.
    bundle.manifest.control_socket_path = daemon->socket_path(DaemonSocket::Bootstrap);
    bundle.manifest.env = {{"KORVO_LAUNCHER_RUNTIME_DIR", runtime}};
    // Standing answers that let a start and a wait succeed; a test replaces just the one that it
    // is about.
    answer("GetDeploymentReadiness", res::DeploymentReadiness{readiness(true)});
    answer("RegisterSessionWaiter", res::Ack{});
    surroundings.clock = fake.clock();
    // Hands out the test's own flag, so no signal handlers are installed in the test process and
    // each test begins with the flag lowered.
    surroundings.termination_flag = [this]() -> Result<const std::atomic<bool>*> { return &terminate; };
  }
  // Sets the standing answer for one kind of request, in place of an earlier one. Answers given
  // with `script` come first and are used once each; when they run out, this one is given.
  void answer(const std::string& variant, p::AdminResponsePayload payload) {
    auto inventory = inventory_;
    inventory.answers.insert_or_assign(variant, std::move(payload));
    set_inventory(std::move(inventory));
  }
  void set_inventory(korvo::testing::DaemonInventory inventory) {
    // The daemon takes a whole inventory, not a change to one. The copy kept here lets `answer`
    // change one entry without losing what earlier calls have set.
    inventory_ = inventory;
    daemon->set_inventory(std::move(inventory));
  }
  korvo::testing::DaemonInventory inventory_;
};

// Only the last extension of the last component is replaced: "a.b.sock" gives "a.b.boot.lock". A
// dot in a directory's name does not count, a leading dot starts no extension, so ".hidden" keeps
// its name whole, and a trailing slash is dropped first.
TEST(StagedBundle, BootLockPathReplacesTheSocketsExtension) {
  struct Case {
    std::string socket, lock;
  } cases[] = {
      {"/r/run/launcher-bootstrap.sock", "/r/run/launcher-bootstrap.boot.lock"},
      {"/r/run/control", "/r/run/control.boot.lock"},
      {"/r/run/.hidden", "/r/run/.hidden.boot.lock"},
      {"/r/run.d/control", "/r/run.d/control.boot.lock"},
      {"/r/a.b.sock", "/r/a.b.boot.lock"},
      {"run/x.sock/", "run/x.boot.lock"},
  };
  for (const Case& c : cases) EXPECT_EQ(staged_boot_lock_path(c.socket), c.lock) << c.socket;
}

// The program's path is only taken apart: no korvo is written into the tree, and the bundle is
// still found. What decides is the directory's name, the manifest beside it and a home directory.
TEST(StagedBundle, LocatedOnlyBesideAReadableManifest) {
  TempDir dir;
  ScopedEnv env;
  // The host's display variables pass into the manifest's env, so none of the run's own may.
  for (std::string_view name : manifest::kHostDisplayVariables) env.unset(std::string(name));
  // KORVO_CAPSULE_REAL_HOME would win over HOME, so it has to be absent for HOME to be the value
  // found at the end.
  env.set("HOME", dir / "home").unset("KORVO_CAPSULE_REAL_HOME").set("DISPLAY", ":7");
  std::string root = dir / "b";
  fs::create_directories(root + "/bin");
  fs::create_directories(dir / "other/sbin");
  EXPECT_FALSE(staged_bundle_at(root + "/bin/korvo"));  // no manifest yet
  // Together with the missing file above, this makes three kinds of manifest that give no bundle:
  // none at all, text that is not TOML, and bytes that are not UTF-8.
  write_text(root + "/launch.manifest", "not = [toml");
  EXPECT_FALSE(staged_bundle_at(root + "/bin/korvo"));
  write_text(root + "/launch.manifest", "\xff\xfe");
  EXPECT_FALSE(staged_bundle_at(root + "/bin/korvo"));

  // A manifest with everything that the preparation has to deal with: tokens in paths and in the
  // environment, one name given twice, a DISPLAY that the host also has, and an old value for the
  // real home.
  write_text(root + "/launch.manifest", fmt::format(R"(remote_root = "@KORVO_BUNDLE_ROOT@"
graphics_backend = "host"
adb_port = 5037
control_socket_path = "@KORVO_RUNTIME_ROOT@/launcher-bootstrap.sock"
env = [["KORVO_LAUNCHER_RUNTIME_DIR", "/first"], ["DISPLAY", ":0"], ["KORVO_CAPSULE_REAL_HOME", "/stale"], ["KORVO_LAUNCHER_RUNTIME_DIR", "@KORVO_RUNTIME_ROOT@"]]
daemon_binary = "@KORVO_BUNDLE_ROOT@/bin/korvo-launcher-daemon"
daemon_args = []
launcher_cli_binary = "@KORVO_BUNDLE_ROOT@/bin/korvo"
shell_binary = "@KORVO_BUNDLE_ROOT@/bin/korvo-launcher-shell"
apps_ui_binary = "@KORVO_BUNDLE_ROOT@/bin/korvo-launcher-apps-ui"
headless = false
session_dir = "@KORVO_STATE_ROOT@/session"
host_package_id = "com.example.host"
)"));
  // Neither path has a bin directory as its parent. The second lies directly in the root of a
  // bundle with a good manifest, which shows that the manifest alone is not enough.
  EXPECT_FALSE(staged_bundle_at(dir / "other/sbin/korvo"));
  EXPECT_FALSE(staged_bundle_at(dir / "b/korvo"));
  {
    // The inner scope puts HOME back when it ends; the call that follows needs it to succeed.
    ScopedEnv no_home;
    no_home.unset("HOME");
    EXPECT_FALSE(staged_bundle_at(root + "/bin/korvo"));
  }
  // Set only now, after the loop above has cleared the host's display variables. The runtime root
  // has to lie below it.
  env.set("XDG_RUNTIME_DIR", dir / "xdg");
  auto bundle = staged_bundle_at(root + "/bin/korvo");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->root, root);
  const auto& m = bundle->manifest;
  EXPECT_EQ(m.remote_root, root);
  EXPECT_TRUE(m.control_socket_path.starts_with(dir / "xdg/")) << m.control_socket_path;
  // Tokens expanded, the real home set once at the end, the host's DISPLAY in place of the
  // manifest's.
  std::string runtime_root = std::string(*path_parent(m.control_socket_path));
  // Both runtime directory entries stay in their places, and only the token in the second is
  // expanded. DISPLAY is replaced where it stood, while the host's XDG_RUNTIME_DIR, which the
  // manifest lacked, is added at the end.
  EXPECT_EQ(m.env, (manifest::EnvList{{"KORVO_LAUNCHER_RUNTIME_DIR", "/first"},
                                      {"DISPLAY", ":7"},
                                      {"KORVO_LAUNCHER_RUNTIME_DIR", runtime_root},
                                      {"KORVO_CAPSULE_REAL_HOME", dir / "home"},
                                      {"XDG_RUNTIME_DIR", dir / "xdg"}}));
  // With the variable present in the environment the answer is nothing, whatever bundle there may
  // be.
  EXPECT_FALSE(staged_launcher_runtime_dir(true));
}

TEST(StagedBundle, ManifestReadOnlyFromARegularFileOfAtMostOneMebibyte) {
  TempDir dir;
  ScopedEnv env;
  env.set("HOME", dir / "home");
  std::string root = dir / "b";
  std::string manifest = root + "/launch.manifest";
  fs::create_directories(root + "/bin");
  std::string text = StagedManifest{.root = root}.text();
  // A FIFO is refused without waiting for a writer; a bigger file, valid TOML throughout, unread.
  ASSERT_EQ(::mkfifo(manifest.c_str(), 0600), 0);
  EXPECT_FALSE(staged_bundle_at(root + "/bin/korvo"));
  // The FIFO has to go first: opening it for writing would wait for a reader, and there is none.
  fs::remove(manifest);
  // 2 << 20 is 2097152, twice the limit. A run of # signs is a TOML comment, so the size is the
  // only thing left to refuse.
  write_text(manifest, text + std::string(2 << 20, '#'));
  EXPECT_FALSE(staged_bundle_at(root + "/bin/korvo"));
  // The same text at its normal size is accepted, which shows that the two refusals came from the
  // kind and the size of the file and not from its content.
  write_text(manifest, text);
  EXPECT_TRUE(staged_bundle_at(root + "/bin/korvo"));
}

// Three scripted answers are used up first: an error, a payload of another kind and a probe that
// is not ready. Each counts as not ready yet and costs one sleep; the fourth request gets the
// fixture's standing answer, which is ready. That makes four requests and three sleeps.
TEST_F(StagedStack, AStackThatIsUpIsWaitedForUntilReady) {
  daemon->script(DaemonSocket::Admin, "GetDeploymentReadiness", reply::Admin{res::Error{"booting"}});
  daemon->script(DaemonSocket::Admin, "GetDeploymentReadiness", reply::Admin{res::Ack{}});
  daemon->script(DaemonSocket::Admin, "GetDeploymentReadiness",
                 reply::Admin{res::DeploymentReadiness{readiness(false, {"system server"})}});
  auto admin = start_staged_stack(bundle, fake.clock());
  ASSERT_TRUE(admin) << admin.error().text;
  EXPECT_EQ(*admin, daemon->socket_path(DaemonSocket::Admin));
  EXPECT_EQ(fake.sleeps, 3);
  // The lock file is made only when a runner has to be started, so its absence shows that the
  // stack was found to be up.
  EXPECT_FALSE(fs::exists(staged_boot_lock_path(bundle.manifest.control_socket_path)));  // no lock taken
  EXPECT_EQ(daemon->variants(DaemonSocket::Admin), (std::vector<std::string>(4, "GetDeploymentReadiness")));
}

TEST_F(StagedStack, ReadinessGivesUpAfterItsBudgetWithTheLastReasons) {
  // Used once. The error gives way to the later probes, so the final message names their reasons,
  // joined by "; ", and not "booting".
  daemon->script(DaemonSocket::Admin, "GetDeploymentReadiness", reply::Admin{res::Error{"booting"}});
  answer("GetDeploymentReadiness", res::DeploymentReadiness{readiness(false, {"system server", "runtime launch"})});
  auto admin = start_staged_stack(bundle, fake.clock());
  ASSERT_FALSE(admin);
  EXPECT_EQ(admin.error().text, "deployment did not become ready within 60s: system server; runtime launch");
  // The clock moves only by sleeping, so 240 sleeps in 60 s come to 250 ms from one request to the
  // next.
  EXPECT_EQ(fake.sleeps, 240);
}

TEST_F(StagedStack, TheRunnerStartsADownStackOnceUnderTheBootLock) {
  // The stack is down: the runner is a script that records its call, then brings the daemon up.
  daemon->stop();
  // Each run of the script appends a line here, so the number of lines is the number of runs.
  std::string calls = dir / "calls";
  std::string json = p::to_json(p::AdminResponsePayload(res::DeploymentReadiness{readiness(true)}));
  // The line holds the number of arguments, the arguments and the runtime directory from the
  // environment. The short sleep keeps the first caller busy while the second arrives. `exec` with
  // --daemonize then leaves the daemon behind while the runner's own process ends, which the
  // caller waits for.
  write_text(bundle.root + "/bin/korvo-remote-runner",
             fmt::format("#!/bin/sh\necho \"$# $* $KORVO_LAUNCHER_RUNTIME_DIR\" >> '{}'\nsleep 0.2\n"
                         "exec '{}' --daemonize --runtime-dir '{}' --answer GetDeploymentReadiness '{}'\n",
                         calls, testing::test_daemon_bin, runtime, json),
             true);
  // Each thread writes an element of its own, so they need no lock between them. The failure put
  // in at first would show a thread that did not get to its end.
  std::vector<Result<std::string>> results(2, fail("not run"));
  {
    // The system's clock, because real programs are being started and a fake sleep would use up
    // the budget before the daemon is there. Both threads are joined at the end of the block,
    // before the results are read.
    std::jthread first([&] { results[0] = start_staged_stack(bundle, WaitClock::system()); });
    std::jthread second([&] { results[1] = start_staged_stack(bundle, WaitClock::system()); });
  }
  for (auto& r : results) ASSERT_TRUE(r) << r.error().text;
  // One line means that the caller which came second to the lock found the stack up and started
  // nothing. The leading 4 counts --manifest, its path, --windowed and --no-app; the runtime
  // directory at the end shows that the runner gets the manifest's environment.
  EXPECT_EQ(read_text(calls), fmt::format("4 --manifest {0}/launch.manifest --windowed --no-app {1}\n", bundle.root, runtime));
  // This daemon was started by the script and is not the fixture's, so it is asked to end through
  // its own socket.
  auto shut = transport::send_admin_request(*results[0], p::request::Shutdown{});
  EXPECT_TRUE(shut) << shut.error().text;
  // The lock file stays; its lock is free again.
  UniqueFd lock(::open(staged_boot_lock_path(bundle.manifest.control_socket_path).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(lock);
  // An flock lock belongs to the open file, not to the process, so a descriptor left open by
  // either thread would refuse this one. LOCK_NB makes that a failure at once instead of a wait.
  EXPECT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);
}

TEST_F(StagedStack, RunnerFailuresAreReportedAndReleaseTheLock) {
  daemon->stop();
  std::string runner = bundle.root + "/bin/korvo-remote-runner";
  // No runner has been written yet, so the start fails on the missing program itself. The later
  // case, a runner that ran and failed, has another message.
  auto start = start_staged_stack(bundle, fake.clock());
  ASSERT_FALSE(start);
  EXPECT_EQ(start.error().text, fmt::format("failed to run {}: No such file or directory (os error 2)", runner));

  write_text(runner, "#!/bin/sh\nexit 3\n", true);
  start = start_staged_stack(bundle, fake.clock());
  ASSERT_FALSE(start);
  EXPECT_EQ(start.error().text, fmt::format("stack autostart failed: {} exited with exit status: 3", runner));
  UniqueFd lock(::open(staged_boot_lock_path(bundle.manifest.control_socket_path).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(lock);
  // Two failed starts have gone before, and neither may keep the lock: the next start would
  // otherwise wait for it.
  EXPECT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);

  // A lock that cannot be made: its directory is a file.
  write_text(dir / "file", "");
  // A path below a plain file cannot be opened or made. The reason's wording comes from the
  // system, so only the start of the message is compared.
  bundle.manifest.control_socket_path = dir / "file/launcher-bootstrap.sock";
  start = start_staged_stack(bundle, fake.clock());
  ASSERT_FALSE(start);
  EXPECT_TRUE(start.error().text.starts_with(fmt::format("stack boot lock {}/file/launcher-bootstrap.boot.lock: ", dir.str())))
      << start.error().text;
}

// ---- The session wait ----

struct WaitCase {
  std::string name;
  // Empty for the wait of app entry, which goes by the session and the launcher of the running
  // apps.
  std::optional<std::string> package;                // app launch follows its package
  std::vector<std::optional<p::AdminResponsePayload>> polls;  // none: a failed poll
  int expected_polls;
  bool ok = true;
};

// Each case plays a row of poll answers to the wait for session s1 and checks how it ends and
// after how many polls. The count matters as much as the result: one poll too few means that the
// wait ended early, one too many that it missed the end.
TEST_F(StagedStack, SessionWaitEndsAsTheRunningAppsTell) {
  auto list = [](std::vector<p::RunningAppSummary> apps) { return p::AdminResponsePayload(res::RunningApps{std::move(apps)}); };
  const std::optional<p::AdminResponsePayload> down;
  // Seven polls without an answer are the most that is borne. Followed by an empty list, the
  // eighth poll ends the wait normally; followed by an answer of the wrong kind, which is a
  // failure as well, the eighth in a row ends it with an error.
  std::vector<std::optional<p::AdminResponsePayload>> seven_down(7, down);
  auto seven_then_gone = seven_down;
  seven_then_gone.push_back(list({}));
  auto eight_down = seven_down;
  eight_down.push_back(p::AdminResponsePayload(res::Ack{}));
  // In the second case an app without a session still counts as there, s1 keeps the wait going and
  // s2 ends it: three polls. In the third, s1 without a launcher is pending, with one it is alive,
  // and the same entry as at first now means the end. In the fourth nothing runs in s1, so the
  // wait is over at once, without a pending state.
  std::vector<WaitCase> cases = {
      {"package not running", "com.game", {list({running("com.other", "s1")})}, 1},
      {"package without session id waits",
       "com.game",
       {list({running("com.game", std::nullopt)}), list({running("com.game", "s1")}), list({running("com.game", "s2")})},
       3},
      {"entry pending until once alive",
       std::nullopt,
       {list({running("com.game", "s1")}), list({running("com.game", "s1", "com.launcher")}),
        list({running("com.game", "s1")})},
       3},
      {"entry session gone", std::nullopt, {list({running("com.game", "s2", "com.launcher"), running("com.game", std::nullopt)})}, 1},
      {"seven failures are forgiven", "com.game", seven_then_gone, 8},
      {"the eighth failure in a row is an error", "com.game", eight_down, 8, false},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& poll : c.polls) {
      // One scripted answer for each expected poll; a failed poll is a connection closed without
      // an answer.
      if (poll) daemon->script(DaemonSocket::Admin, "ListRunningApps", reply::Admin{*poll});
      else daemon->script(DaemonSocket::Admin, "ListRunningApps", reply::Close{});
    }
    // The daemon is shared by all the cases, so each one looks only at the requests that came
    // after this count.
    auto before = daemon->requests().size();
    fake.sleeps = 0;
    auto done = wait_for_app_session({.admin_socket = daemon->socket_path(DaemonSocket::Admin),
                                      .package_name = c.package,
                                      .display_session_id = "s1",
                                      .poll_interval = std::chrono::milliseconds(100),
                                      .termination = &terminate},
                                     fake.clock());
    EXPECT_EQ(done.has_value(), c.ok) << (done ? "" : done.error().text);
    if (!c.ok) {
      // The message carries the last failure, the Ack, and not the closed connections before it.
      EXPECT_EQ(done.error().text,
                "launcher daemon stopped answering while waiting for display session s1: unexpected admin payload: Ack");
    }
    auto all = daemon->requests();
    // Has to hold before the first new request is looked at by index.
    ASSERT_GE(all.size(), before + 1);
    EXPECT_EQ(all[before].variant, "RegisterSessionWaiter");
    EXPECT_EQ(admin_request<p::request::RegisterSessionWaiter>(all[before])->display_session_id, "s1");
    // One request is taken off for RegisterSessionWaiter, which comes before the polls.
    EXPECT_EQ(all.size() - before - 1, static_cast<std::size_t>(c.expected_polls));
    for (std::size_t i = before + 1; i < all.size(); ++i) EXPECT_EQ(all[i].variant, "ListRunningApps");
  }
}

// Two runs with the same wait: the flag is raised in the middle of the first and is still up when
// the second begins.
TEST_F(StagedStack, TheTerminationFlagStopsTheSession) {
  SessionWait wait{.admin_socket = daemon->socket_path(DaemonSocket::Admin),
                   .package_name = "com.game",
                   .display_session_id = "s1",
                   .poll_interval = std::chrono::milliseconds(1000),
                   .termination = &terminate};
  // The app stays in session s1 at every poll, so only the flag can end the wait.
  inventory_.running_apps = {running("com.game", "s1")};
  set_inventory(inventory_);
  // Raised during the second sleep: two polls, then the stop.
  fake.on_sleep = [&] {
    if (fake.sleeps == 2) terminate = true;
  };
  ASSERT_TRUE(wait_for_app_session(wait, fake.clock()));
  EXPECT_EQ(daemon->variants(DaemonSocket::Admin), (std::vector<std::string>{"RegisterSessionWaiter", "ListRunningApps",
                                                                "ListRunningApps", "StopSession"}));
  EXPECT_EQ(admin_request<p::request::StopSession>(daemon->requests().back())->display_session_id, "s1");

  // Raised before the wait: no waiter is registered, the session is only stopped.
  auto before = daemon->requests().size();
  // `terminate` was not lowered after the first run.
  ASSERT_TRUE(wait_for_app_session(wait, fake.clock()));
  auto all = daemon->requests();
  ASSERT_EQ(all.size(), before + 1);
  EXPECT_EQ(all.back().variant, "StopSession");
}

// The caught signal ends the wait between two polls at once, not at the next poll a minute
// later. In a process of its own, since the process's termination request is never lowered.
TEST_F(StagedStack, ACaughtSignalEndsTheWaitBetweenPolls) {
  inventory_.running_apps = {running("com.game", "s1")};
  set_inventory(inventory_);
  // Through this pipe the child tells that its handlers are in place. A SIGTERM before that would
  // end it by the signal's default action.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t waiter = ::fork();
  ASSERT_GE(waiter, 0);
  if (waiter == 0) {
    ::close(ready[0]);
    // Installs the real handlers in the child only, so the flag of the test process is left alone.
    auto flag = install_termination_signal_handlers();
    // Status 2 tells a failed preparation from status 1, a wait that ended with an error.
    if (!flag || ::write(ready[1], "r", 1) != 1) ::_exit(2);
    // No clock is passed, so real time passes here, with a minute between polls.
    auto done = wait_for_app_session({.admin_socket = daemon->socket_path(DaemonSocket::Admin),
                                      .package_name = "com.game",
                                      .display_session_id = "s1",
                                      .poll_interval = std::chrono::seconds(60),
                                      .termination = *flag});
    ::_exit(done ? 0 : 1);
  }
  ::close(ready[1]);
  char byte = 0;
  // The parent has closed its own writing end, so a child that ends early makes this read return 0
  // and the test fails instead of waiting on.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  // The signal may go out only after the first poll: the child is then at the start of its long
  // pause, which is the moment under test.
  auto polled = [&] {
    auto variants = daemon->variants(DaemonSocket::Admin);
    return std::find(variants.begin(), variants.end(), "ListRunningApps") != variants.end();
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!polled() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(polled());
  ASSERT_EQ(::kill(waiter, SIGTERM), 0);
  // Takes over the child's pid, with a bound built from ten seconds. With sixty between polls, a
  // wait that noticed the flag only at its next poll would run past it.
  auto status = ChildProcess(waiter, korvo::testing::wait_end(std::chrono::seconds(10))).wait();
  ASSERT_TRUE(status) << status.error().text;
  EXPECT_EQ(wait_status_text(*status), "exit status: 0");
  // A single ListRunningApps shows that the signal led straight to the stop, without one more
  // poll.
  EXPECT_EQ(daemon->variants(DaemonSocket::Admin),
            (std::vector<std::string>{"RegisterSessionWaiter", "ListRunningApps", "StopSession"}));
}

TEST_F(StagedStack, AppLaunchOutsideABundleStartsTheDaemonAndPrintsTheLaunch) {
  ScopedEnv env;
  // Without a bundle there is no manifest to name the runtime directory, so the command finds the
  // daemon through this variable.
  env.set("KORVO_LAUNCHER_RUNTIME_DIR", runtime);
  answer("LaunchApp", res::LaunchedRuntime{launched("com.game", 4242, "s9")});
  // A refused waiter does not end the command: it prints the reason as a line of its own and goes
  // on to poll.
  daemon->script(DaemonSocket::Admin, "RegisterSessionWaiter", reply::Admin{res::Error{"no waiters here"}});
  ::testing::internal::CaptureStdout();
  auto done = app_launch(std::nullopt, "com.game", surroundings);
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_EQ(out, "launched com.game pid=4242\nsession waiter not registered: no waiters here\n");
  auto all = daemon->requests();
  std::vector<std::string> variants;
  for (const auto& r : all) variants.push_back(r.variant);
  // No readiness wait outside a bundle.
  EXPECT_EQ(variants, (std::vector<std::string>{"Ping", "GetEndpointDiscovery", "LaunchApp", "RegisterSessionWaiter",
                                                "ListRunningApps"}));
  // The whole request is compared, so a field that app launch should leave at its default would
  // show up if it were set.
  EXPECT_EQ(*admin_request<p::request::LaunchApp>(all[2]), p::request::LaunchApp{.package_name = "com.game"});

  // An answer of the wrong kind ends the second run with an error, although the daemon itself is
  // up.
  answer("LaunchApp", res::Ack{});
  done = app_launch(std::nullopt, "com.game", surroundings);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().text, "unexpected admin payload: Ack");
}

// ---- app entry ----

struct CapsuleEntry : StagedStack {
  p::InputProfile profile;
  void SetUp() override {
    // Goes first, because it starts the daemon and fills the bundle and the inventory that the
    // lines below add to.
    StagedStack::SetUp();
    write_text(dir / "game.esb", "esb bytes");
    profile.schema_version = 1;
    profile.id.value = *p::Uuid::parse("6f1c1d2e-0000-4000-8000-00000000abcd");
    profile.name = "Managed";
    write_text(dir / "profile.json", p::to_json(profile));
    manifest::CapsulePolicy capsule;
    capsule.esb_path = dir / "game.esb";
    // Taken over the same bytes as were written to game.esb above; the two texts have to stay
    // equal.
    capsule.esb_sha256 = Sha256::hex(Sha256::of("esb bytes"));
    capsule.primary_package = "com.game";
    // com.game is listed twice here and twice among the installed apps, which are in another order
    // too. Both sides come down to com.ext, com.game and com.game.data, so the check has to
    // compare sets and not lists.
    capsule.component_packages = {"com.game", "com.game.data", "com.game"};
    capsule.extension_package_names = {"com.ext"};
    capsule.entry_activity = "com.game/.Main";
    // No digest is set for the profile, so it is read only when its turn comes, after the check of
    // the installed packages.
    capsule.input_profile_path = dir / "profile.json";
    bundle.manifest.capsule = capsule;
    inventory_.installed_apps = {app("com.ext"), app("com.game.data"), app("com.game"), app("com.game")};
    inventory_.answers.insert_or_assign("InstallApp", res::InstalledApp{app("com.game")});
    inventory_.answers.insert_or_assign("SaveInputProfile", res::InputProfile{profile});
    inventory_.answers.insert_or_assign("AssignInputProfile", res::InputProfileAssignments{});
    inventory_.answers.insert_or_assign("LaunchApp", res::LaunchedRuntime{launched("com.game", 7, "s5")});
    inventory_.answers.insert_or_assign("RegisterSessionWaiter", res::Ack{});
    // The entries above were put straight into the fixture's copy, so they reach the daemon only
    // with this call.
    set_inventory(inventory_);
  }
  static p::AppSummary app(std::string name) {
    p::AppSummary a;
    a.set_package_name(name);
    return a;
  }
  // May be called only while the bundle has a Capsule policy; the case that removes it does not go
  // through here.
  manifest::CapsulePolicy& capsule() { return *bundle.manifest.capsule; }
};

// Follows one entry from the start of the daemon to the end of the session and checks the order of
// requests first, then what each of the important ones carries.
TEST_F(CapsuleEntry, InstallsChecksAssignsLaunchesAndWaits) {
  ::testing::internal::CaptureStdout();
  auto done = app_entry(bundle, true, surroundings);
  // Unlike app launch, the entry prints nothing about its launch.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(done) << done.error().text;
  auto all = daemon->requests();
  std::vector<std::string> variants;
  for (const auto& r : all) variants.push_back(r.variant);
  // The order has reasons: the stack has to be ready before the install, the installed packages
  // are checked before anything is set up for them, and the profile is assigned before the game
  // starts.
  EXPECT_EQ(variants, (std::vector<std::string>{"Ping", "GetEndpointDiscovery", "GetDeploymentReadiness", "InstallApp",
                                                "ListInstalledApps", "SaveInputProfile", "AssignInputProfile",
                                                "LaunchApp", "RegisterSessionWaiter", "ListRunningApps"}));
  // The indexes from here on are places in the list just compared.
  EXPECT_EQ(admin_request<p::request::InstallApp>(all[3])->apk_path, dir / "game.esb");
  EXPECT_EQ(admin_request<p::request::SaveInputProfile>(all[5])->profile, profile);
  EXPECT_EQ(*admin_request<p::request::AssignInputProfile>(all[6]),
            (p::request::AssignInputProfile{"com.game", profile.id.value}));
  // The activity comes from the policy and the headless choice from the argument of app_entry.
  EXPECT_EQ(*admin_request<p::request::LaunchApp>(all[7]),
            (p::request::LaunchApp{.package_name = "com.game", .activity_name = "com.game/.Main", .headless = true}));
  // s5 is the session in the daemon's answer to LaunchApp, so the wait follows the session just
  // launched.
  EXPECT_EQ(admin_request<p::request::RegisterSessionWaiter>(all[8])->display_session_id, "s5");
}

TEST_F(CapsuleEntry, RefusalsEndTheEntryBeforeLaterSteps) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string message;  // whole, or the start when it ends with "…"
    // Tells how far the entry got. 4 stands for Ping, GetEndpointDiscovery, GetDeploymentReadiness
    // and InstallApp; ListInstalledApps makes 5, SaveInputProfile 6, AssignInputProfile 7 and
    // LaunchApp 8. With 0 the refusal came before the daemon was asked for anything.
    std::size_t requests;  // received by the daemon
  };
  std::string esb = dir / "game.esb";
  std::string profile_path = dir / "profile.json";
  // The digests are checked before the first request, so a pinned profile that does not match
  // fails at 0, while the content of an unpinned one is looked at only after the package list, at
  // 5. The oversized profile has 0x10000001 bytes, which is 268435457, one more than the limit in
  // its message.
  std::vector<Case> cases = {
      {"no capsule", [&] { bundle.manifest.capsule.reset(); }, "app entry requires Capsule policy", 0},
      {"digest in upper case",
       [&] {
         // The digest is compared as text in lower case, so the right digits in upper case do not
         // match. The cast to unsigned char is needed because `toupper` is undefined for negative
         // values.
         for (char& c : capsule().esb_sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       },
       "managed Capsule input SHA-256 mismatch: " + esb, 0},
      {"esb missing", [&] { capsule().esb_path = dir / "gone.esb"; },
       fmt::format("read managed Capsule input {}/gone.esb: No such file or directory (os error 2)", dir.str()), 0},
      {"profile digest wrong", [&] { capsule().input_profile_sha256 = std::string(64, '0'); },
       "managed Capsule input SHA-256 mismatch: " + profile_path, 0},
      {"another primary", [&] { answer("InstallApp", res::InstalledApp{app("com.other")}); },
       "Capsule ESB installed primary com.other, expected com.game", 4},
      {"install answered otherwise", [&] { answer("InstallApp", res::Ack{}); }, "unexpected install payload: Ack", 4},
      {"install refused", [&] { answer("InstallApp", res::Error{"disk full"}); }, "disk full", 4},
      {"package graph differs",
       [&] {
         // com.ext is gone from the installed apps. A missing package is refused just as an
         // additional one is.
         inventory_.installed_apps = {app("com.game"), app("com.game.data")};
         set_inventory(inventory_);
       },
       R"(Capsule state contains an unexpected package graph: expected {"com.ext", "com.game", "com.game.data"}, found {"com.game", "com.game.data"})",
       5},
      {"primary missing from the lists",
       [&] {
         // The expected set comes from the two lists alone. The primary is not added to it, so the
         // installed com.game counts as unexpected here.
         capsule().component_packages = {"com.game.data"};
         capsule().extension_package_names = {};
         inventory_.installed_apps = {app("com.game"), app("com.game.data")};
         set_inventory(inventory_);
       },
       R"(Capsule state contains an unexpected package graph: expected {"com.game.data"}, found {"com.game", "com.game.data"})",
       5},
      {"profile not a document", [&] { write_text(profile_path, "{\"id\": 3"); },
       fmt::format("parse input profile {}: …", profile_path), 5},
      {"profile unreadable", [&] { capsule().input_profile_path = dir / "none.json"; },
       fmt::format("read input profile {}/none.json: No such file or directory (os error 2)", dir.str()), 5},
      {"profile longer than a frame carries", [&] { fs::resize_file(profile_path, 0x10000001); },
       fmt::format("read input profile {0}: {0} is larger than 268435456 bytes", profile_path), 5},
      {"profile not saved", [&] { answer("SaveInputProfile", res::InputProfile{std::nullopt}); },
       "unexpected input-profile save payload: …", 6},
      {"profile not assigned", [&] { answer("AssignInputProfile", res::Ack{}); },
       "unexpected input-profile assignment payload: Ack", 7},
      {"launch answered otherwise", [&] { answer("LaunchApp", res::Ack{}); }, "unexpected launch payload: Ack", 8},
  };
  // The cases change the bundle, the inventory and the profile's file. All three are put back
  // before each one, so no case depends on those before it.
  const StagedBundle original = bundle;
  const auto inventory = inventory_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bundle = original;
    set_inventory(inventory);
    write_text(profile_path, p::to_json(profile));
    // Has to come after the three have been restored, which would otherwise undo the change.
    c.arrange();
    auto before = daemon->requests().size();
    auto done = app_entry(bundle, false, surroundings);
    // The mark at the end is three bytes long in UTF-8, so its whole size is taken off, not one
    // character. Such messages end in text from a parser or in a payload, which is not compared.
    if (c.message.ends_with("…")) {
      ASSERT_FALSE(done);
      EXPECT_TRUE(done.error().text.starts_with(c.message.substr(0, c.message.size() - std::string_view("…").size())))
          << done.error().text;
    } else {
      ASSERT_FALSE(done);
      EXPECT_EQ(done.error().text, c.message);
    }
    EXPECT_EQ(daemon->requests().size() - before, c.requests);
  }
  // A missing bundle has its own message, apart from that of a bundle without a Capsule policy.
  EXPECT_EQ(app_entry(std::nullopt, false, surroundings).error().text, "app entry requires a staged Capsule launch.manifest");
}

// ---- app launcher-ui ----

TEST(LauncherUi, ProgramAndDesktopHint) {
  TempDir dir;
  std::string apps = dir / "apps";
  // A directory whose name fits the entry that is looked for: the name alone must not be enough.
  fs::create_directories(apps + "/dir.desktop");
  write_text(apps + "/game.desktop", "");
  // Lies outside the applications directory, where "../own" and the absolute path would both find
  // it if APP_ID were used as a path. Since the file exists, getting no hint shows that such an
  // APP_ID is refused.
  write_text(dir / "own.desktop", "");
  using Env = manifest::EnvList;
  struct Case {
    std::string name;
    Env env;
    std::optional<std::string> app_id;
    std::optional<std::string> hint;
  } cases[] = {
      {"empty env", {}, "game", std::nullopt},
      {"APP_ID's entry", {{"KORVO_UT_APPLICATIONS_DIR", apps}}, "game", apps + "/game.desktop"},
      {"APP_ID with a slash", {{"KORVO_UT_APPLICATIONS_DIR", apps}}, "../own", std::nullopt},
      {"APP_ID absolute", {{"KORVO_UT_APPLICATIONS_DIR", apps}}, dir / "own", std::nullopt},
      {"a directory is no entry", {{"KORVO_UT_APPLICATIONS_DIR", apps}}, "dir", std::nullopt},
      {"empty directory value falls back",
       {{"KORVO_UT_APPLICATIONS_DIR", ""}, {"KORVO_UT_APPLICATIONS_DIR", apps}, {"KORVO_WINDOW_DESKTOP_FILE_HINT", "/h.desktop"}},
       "game",
       "/h.desktop"},
      {"empty explicit hint", {{"KORVO_WINDOW_DESKTOP_FILE_HINT", ""}}, std::nullopt, std::nullopt},
  };
  // korvo-launcher.desktop does not exist yet, so these cases show what is chosen without it.
  for (const Case& c : cases) EXPECT_EQ(launcher_ui_desktop_hint(c.env, c.app_id), c.hint) << c.name;
  write_text(apps + "/korvo-launcher.desktop", "");
  // The launcher's own entry now wins over game.desktop, which is still there.
  EXPECT_EQ(launcher_ui_desktop_hint({{"KORVO_UT_APPLICATIONS_DIR", apps}}, "game"), apps + "/korvo-launcher.desktop");

  // The three checks climb in rank: the program in the bundle's bin/ is used when the manifest
  // names none, `mobile_ui_binary` comes before it, and `launcher_ui_binary` before both, as the
  // mobile one is still set at the last check.
  StagedBundle bundle{.root = "/b", .manifest = {}};
  EXPECT_EQ(launcher_ui_program(bundle), "/b/bin/korvo-launcher-mobile-ui");
  bundle.manifest.mobile_ui_binary = "/m";
  EXPECT_EQ(launcher_ui_program(bundle), "/m");
  bundle.manifest.launcher_ui_binary = "/l";
  EXPECT_EQ(launcher_ui_program(bundle), "/l");
}

}  // namespace
}  // namespace korvo::cli
