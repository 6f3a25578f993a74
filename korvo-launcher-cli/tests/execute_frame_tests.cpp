// The executor frame around the families: no daemon, daemon start, a staged bundle's runtime
// directory, a reader that goes away, crash reporting of a failure and how long it may hold the
// end, and the store install wait on a clock of the test's own.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include "../../error-tracking/tests/collector.hpp"
#include "../../error-tracking/tests/timed_run.hpp"
#include "cli_process.hpp"
#include "execute/stores.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/staged_manifest.hpp"
#include "korvo/testing/test_daemon.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace fs = korvo::testing::fs;
using korvo::testing::DaemonSocket;
using korvo::testing::StagedManifest;
using korvo::testing::TempDir;
using korvo::testing::TestDaemon;
namespace reply = korvo::testing::reply;

// The text for a socket file that does not exist: error 2 is ENOENT. A socket file that is there
// but has no listener gives error 111 instead, so that case spells out its own text.
std::string daemon_socket_error(const std::string& runtime) {
  return "korvo: launcher daemon socket " + runtime +
         "/launcher-bootstrap.sock: No such file or directory (os error 2)\n";
}

// One line serves both a missing socket file and one that refuses connections; shutdown treats
// them alike and still exits with 0.
std::string nothing_to_shut_down(const std::string& runtime) {
  return "korvo: launcher daemon is not running (nothing listens at " + runtime +
         "/launcher-bootstrap.sock); nothing to shut down\n";
}

TEST(ExecutorFrame, WithoutDaemonOnlyShutdownSucceedsAndNothingIsStarted) {
  TempDir dir;
  // Named but not created. The first half of the test depends on that, since the expected error is
  // the one for a path that does not exist.
  std::string runtime = dir / "run";
  // A daemon program that would come up if anything started it.
  std::vector<std::string> env = {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime,
                                  "KORVO_LAUNCHER_DAEMON_BIN=" + testing::test_daemon_bin};
  auto shutdown = testing::run({testing::korvo_bin, "shutdown"}, env);
  EXPECT_EQ(shutdown.status, 0);
  EXPECT_EQ(shutdown.out, "");
  EXPECT_EQ(shutdown.err, nothing_to_shut_down(runtime));

  // The empty word list runs korvo with no arguments at all; it has to fail for want of a daemon
  // just as the named commands do. The loop variable is a copy, so the program path can be put in
  // front of it.
  for (std::vector<std::string> words : {std::vector<std::string>{}, {"list-installed"}, {"stores", "list"}}) {
    words.insert(words.begin(), testing::korvo_bin);
    auto r = testing::run(words, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, daemon_socket_error(runtime));
  }

  // A socket file left behind refuses connections: nothing listens there either.
  fs::create_directory(runtime);
  // Binding creates the socket file, and closing the descriptor does not remove it. As listen is
  // never called, a later connect finds the file and gets ECONNREFUSED, where the runs above got
  // ENOENT.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string stale = runtime + "/launcher-bootstrap.sock";
  // string::copy writes no terminator. The address was zeroed and the count leaves its last byte
  // alone, so the path stays terminated; a path longer than the field would be cut short here.
  stale.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  shutdown = testing::run({testing::korvo_bin, "shutdown"}, env);
  EXPECT_EQ(shutdown.status, 0);
  EXPECT_EQ(shutdown.err, nothing_to_shut_down(runtime));
  auto refused = testing::run({testing::korvo_bin, "status"}, env);
  EXPECT_EQ(refused.err, "korvo: launcher daemon socket " + stale + ": Connection refused (os error 111)\n");
}

TEST(ExecutorFrame, StartBringsTheDaemonUpThenCommandsReachIt) {
  TempDir dir;
  std::string runtime = dir / "run";
  std::vector<std::string> env = {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime,
                                  "KORVO_LAUNCHER_DAEMON_BIN=" + testing::test_daemon_bin};
  for (int round = 0; round < 2; ++round) {  // started, then already running: the same line
    // The runtime directory is not made beforehand, so the first round passes only if it comes
    // into being as part of starting the daemon.
    auto start = testing::run({testing::korvo_bin, "start"}, env);
    EXPECT_EQ(start.status, 0) << start.err;
    EXPECT_EQ(start.out, "daemon is running\n");
    EXPECT_EQ(start.err, "");
  }
  auto shutdown = testing::run({testing::korvo_bin, "shutdown"}, env);
  EXPECT_EQ(shutdown.status, 0) << shutdown.err;
  // The empty error output is what tells a daemon that was reached from one that was missing: with
  // nothing listening the status is 0 as well, but a line is printed. This call also ends the
  // daemon that start left running.
  EXPECT_EQ(shutdown.err, "");
}

// A copy of korvo in <bundle>/bin with a launch manifest beside bin/ naming the runtime directory.
struct StagedBundle {
  // Must stay the first member: the paths below are built from it in order of declaration, and
  // being destroyed last it outlives them.
  TempDir dir;
  std::string root = dir / "bundle";
  std::string korvo = root + "/bin/korvo";
  std::string runtime = dir / "staged-run";

  // The manifest's stream is a temporary, so it is flushed and closed at the end of its statement,
  // before any run can read the file. The earlier pair names /nowhere, so taking the first pair
  // instead of the last would show up in the expected socket path.
  StagedBundle() {
    fs::create_directories(root + "/bin");
    fs::copy_file(testing::korvo_bin, korvo);
    // The last of the runtime directory's pairs names it.
    std::ofstream(root + "/launch.manifest")
        << StagedManifest{
               .root = root,
               .control_socket_path = runtime + "/launcher-bootstrap.sock",
               .env = R"(["KORVO_LAUNCHER_RUNTIME_DIR", "/nowhere"], ["KORVO_LAUNCHER_RUNTIME_DIR", ")" + runtime + "\"]"}
               .text();
  }
  // Starts the copy inside the bundle, not the built korvo, because the manifest is found from
  // where the program lies. The runtime directory is left out of the environment unless a test
  // passes it, so that the manifest decides.
  testing::Run run(std::vector<std::string> words, std::vector<std::string> env = {}) {
    words.insert(words.begin(), korvo);
    env.push_back("HOME=" + dir.str());
    return testing::run(std::move(words), std::move(env));
  }
};

TEST(ExecutorFrame, StagedBundleNamesTheRuntimeDirectory) {
  StagedBundle bundle;
  // Missing: nothing listens there, and it is not created.
  auto shutdown = bundle.run({"shutdown"});
  EXPECT_EQ(shutdown.status, 0);
  EXPECT_EQ(shutdown.err, nothing_to_shut_down(bundle.runtime));
  EXPECT_FALSE(fs::exists(bundle.runtime));

  // The mode is set by a separate chmod because the one a new directory gets depends on the umask.
  // 0755 differs from the 0700 expected after the status run, so the later check can see the
  // change.
  fs::create_directory(bundle.runtime);
  ::chmod(bundle.runtime.c_str(), 0755);
  auto daemon = TestDaemon::start(bundle.runtime);
  ASSERT_TRUE(daemon) << daemon.error().text;
  (*daemon)->script(DaemonSocket::Admin, "GetStatusSummary",
                    reply::Admin{p::response::StatusSummary{{9, p::TransportKind::Remote, 2, 0}}, std::nullopt});
  auto status = bundle.run({"status"});
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(status.out, "daemon pid=9 installed_apps=2 running_apps=0\n");
  EXPECT_EQ(fs::status(bundle.runtime).permissions(), fs::perms::owner_all);  // repaired like any other

  // The process's own setting, even empty, wins over the bundle's.
  auto overridden = bundle.run({"status"}, {"KORVO_LAUNCHER_RUNTIME_DIR=" + bundle.dir / "own"});
  // The daemon still listens in the bundle's directory at this point and "own" was never created,
  // so this failure shows that the bundle's setting was not used.
  EXPECT_EQ(overridden.status, 1);
  EXPECT_EQ(overridden.err, daemon_socket_error(bundle.dir / "own"));
  (*daemon)->stop();

  // A link in its place is refused before any connection, as anywhere else.
  fs::rename(bundle.runtime, bundle.dir / "elsewhere");
  // The link leads to a real directory, so a check that followed links would accept it. The
  // refusal therefore has to come from looking at the link itself.
  fs::create_directory_symlink(bundle.dir / "elsewhere", bundle.runtime);
  auto refused = bundle.run({"status"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "korvo: runtime dir " + bundle.runtime + " is not a directory (symlinks are refused)\n");
}

TEST(ExecutorFrame, ClosedReaderEndsWithStatusZero) {
  TempDir dir;
  std::string runtime = dir / "run";
  fs::create_directory(runtime);
  auto daemon = TestDaemon::start(runtime);
  ASSERT_TRUE(daemon);
  // The names alone come to 388,890 bytes (20,000 times 15 letters and dots, plus 88,890 digits),
  // far beyond the 64 KiB a Linux pipe holds by default. So korvo cannot finish writing before
  // head has read its line and gone.
  std::vector<p::AppSummary> apps(20000);
  for (std::size_t i = 0; i < apps.size(); ++i) apps[i].set_package_name(fmt::format("com.example.app{}", i));
  (*daemon)->script(DaemonSocket::Admin, "ListInstalledApps",
                    reply::Admin{p::response::InstalledApps{{apps}}, std::nullopt});
  // With pipefail the pipeline reports korvo's failure even though head, the last command,
  // succeeds; a death by SIGPIPE would show as 141 (128 + 13). Bash takes the first argument after
  // the script as $0, which is how the program's path gets in.
  auto r = testing::run({"/bin/bash", "-c", "set -o pipefail; \"$0\" list-installed | head -n 1", testing::korvo_bin},
                        {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "com.example.app0\n");
  EXPECT_EQ(r.err, "");
}

TEST(ExecutorFrame, FailureIsReportedOnceScrubbedAndSuccessNotAtAll) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  TempDir dir;
  std::string runtime = dir / "run";
  korvo::test::Collector collector(korvo::test::Collector::Mode::Answer);
  // HOME is the scratch directory and the runtime directory lies inside it. That is what lets the
  // report below show the socket as $HOME/run/launcher-bootstrap.sock.
  std::vector<std::string> env = {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime, "HOME=" + dir.str(),
                                  "KORVO_ERROR_TRACKING_DSN=" + collector.dsn()};
  auto r = testing::run({testing::korvo_bin, "status"}, env);
  EXPECT_EQ(r.status, 1);
  // The user's own error line keeps the full path; the shortening to $HOME applies to the report.
  EXPECT_EQ(r.err, daemon_socket_error(runtime));
  auto events = collector.wait_for(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].body.find("\"level\":\"error\""), std::string::npos) << events[0].body;
  EXPECT_NE(events[0].body.find("launcher daemon socket $HOME/run/launcher-bootstrap.sock: No such file"),
            std::string::npos)
      << events[0].body;
  // Searches the whole body, so the path may not turn up in some other field either.
  EXPECT_EQ(events[0].body.find(dir.str()), std::string::npos);

  auto quiet = testing::run({testing::korvo_bin, "shutdown"}, env);
  EXPECT_EQ(quiet.status, 0);
  // That nothing was sent can only be shown by waiting: this asks for a second event, gives it 200
  // ms, and expects to still hold just the first one.
  EXPECT_EQ(collector.wait_for(2, std::chrono::milliseconds(200)).size(), 1u);
}

// Output that cannot be written is fatal: the report is waited for, the line printed, then
// waited for again and reporting closed, each wait at most 2 seconds, even when the endpoint's
// host is never looked up.
TEST(ExecutorFrame, FatalOutputErrorEndsWithinItsWaitsWhenTheNameServerNeverAnswers) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  TempDir dir;
  std::string runtime = dir / "run";
  fs::create_directory(runtime);
  // The daemon is there so that status has an answer to print. Without it the command would fail
  // earlier, on the socket, and never reach the output error.
  auto daemon = TestDaemon::start(runtime);
  ASSERT_TRUE(daemon) << daemon.error().text;
  // Writes to /dev/full fail with ENOSPC, error 28. The shell replaces itself with korvo through
  // exec, so the exit status and the times measured are korvo's own.
  auto r = korvo::test::run_timed({"/bin/sh", "-c", "exec \"$0\" status >/dev/full", testing::korvo_bin},
                                  {"PATH=/usr/bin:/bin", "KORVO_LAUNCHER_RUNTIME_DIR=" + runtime,
                                   fmt::format("KORVO_ERROR_TRACKING_DSN={}", korvo::test::looked_up_endpoint)},
                                  korvo::test::Network::SilentNameServer);
  if (!r) GTEST_SKIP() << "no network of its own for korvo: " << r.error().text;
  EXPECT_EQ(r->exit_status, 101);
  EXPECT_EQ(r->err, "korvo: fatal internal error: failed printing to stdout: No space left on device (os error 28)\n");
  ASSERT_TRUE(r->first_err);
  // One wait comes before the line and two after it, so the first error output is held to the
  // bound of one wait and the whole run to the bound of three.
  EXPECT_LT(*r->first_err, korvo::test::bound_of_waits(1));
  EXPECT_LT(r->took, korvo::test::bound_of_waits(3)) << r->took / std::chrono::milliseconds(1) << " ms";
}

// A clock that only moves when slept on, recording each sleep.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  std::vector<std::chrono::milliseconds> sleeps;
  // Both functions hold a pointer to this object, so it must outlive the clock and must not be
  // moved while the clock is in use. Assigning a fresh FakeClock to it between installs resets the
  // time and the list of sleeps.
  WaitClock clock() {
    return {[this] { return now; },
            [this](std::chrono::milliseconds d) {
              sleeps.push_back(d);
              now += d;
            }};
  }
};

// Runs install_app_store in the test's own process, so that the fake clock can be passed in and
// minutes of waiting take no real time. The daemon is declared after the directory, so it is
// destroyed first, while its runtime directory still exists.
struct StoreInstall : ::testing::Test {
  TempDir dir;
  std::unique_ptr<TestDaemon> daemon;
  FakeClock fake;
  void SetUp() override {
    fs::create_directory(dir / "run");
    auto started = TestDaemon::start(dir / "run");
    ASSERT_TRUE(started);
    daemon = std::move(*started);
  }
  // Scripts for the same request are used up in the order they were added. Calling this with false
  // and 3, then with true and 1, gives three lists without the store installed and a fourth with
  // it.
  void answer_stores(bool installed, int times, std::string id = "fdroid") {
    p::AppStoreEntry fdroid;
    fdroid.id = std::move(id);
    fdroid.display_name = "F-Droid";
    fdroid.installed = installed;
    daemon->script(DaemonSocket::Admin, "ListAppStores", reply::Admin{p::response::AppStores{{{fdroid}}}, std::nullopt},
                   times);
  }
  // Returns the result together with the output instead of asserting on it, so the capture is
  // always ended before a test can leave early on a failed assertion.
  std::pair<Status, std::string> install(std::string_view id = "fdroid") {
    ::testing::internal::CaptureStdout();
    auto done = install_app_store(DaemonEndpoint{daemon->socket_path(DaemonSocket::Admin)}, id, fake.clock());
    std::fflush(stdout);
    return {done, ::testing::internal::GetCapturedStdout()};
  }
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : daemon->requests()) out.push_back(r.variant);
    return out;
  }
};

TEST_F(StoreInstall, PollsEveryTwoSecondsUntilInstalled) {
  answer_stores(false, 3);  // the lookup and two polls
  answer_stores(true, 1);
  // Pong is accepted as well as the Ack used in the other tests: an answer that is not an error
  // lets the wait begin.
  daemon->script(DaemonSocket::Admin, "InstallAppStore", reply::Admin{p::response::Pong{}, std::nullopt});
  auto [done, out] = install();
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_EQ(out, "installing fdroid (resolving latest version, downloading, installing)...\ninstalled fdroid\n");
  // A sleep comes before each poll, so three polls take three sleeps, 6 s on the fake clock. The
  // fourth ListAppStores request is the lookup made before the install.
  EXPECT_EQ(fake.sleeps, std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(2000)));
  EXPECT_EQ(sent(), (std::vector<std::string>{"ListAppStores", "InstallAppStore", "ListAppStores", "ListAppStores",
                                              "ListAppStores"}));
}

// The store id the user typed is shown in the wait's lines as a report field is, its control
// characters escaped.
TEST_F(StoreInstall, ItsLinesEscapeTheStoreIdTyped) {
  // Holds an escape sequence and a line break followed by text that looks like a line of korvo's
  // own. The daemon lists a store under the same id, so the lookup finds it and the id reaches the
  // printed lines.
  const std::string typed = "\x1b[31m\nkorvo: ok";
  answer_stores(false, 1, typed);
  answer_stores(true, 1, typed);
  daemon->script(DaemonSocket::Admin, "InstallAppStore", reply::Admin{p::response::Ack{}, std::nullopt});
  auto [done, out] = install(typed);
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_EQ(out, "installing \\u{1b}[31m\\nkorvo: ok (resolving latest version, downloading, installing)...\n"
                 "installed \\u{1b}[31m\\nkorvo: ok\n");
}

TEST_F(StoreInstall, GivesUpAfterTheBudgetOrOnAFailedPoll) {
  // More answers than the wait can use: one for the lookup and 120 for the polls make 121. The end
  // is therefore the time budget's doing and not a lack of answers.
  answer_stores(false, 1000);
  daemon->script(DaemonSocket::Admin, "InstallAppStore", reply::Admin{p::response::Ack{}, std::nullopt});
  auto [done, out] = install();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().text, "timed out waiting for fdroid to install (check daemon logs)");
  EXPECT_EQ(fake.sleeps.size(), 120u);  // 240 s in polls of 2 s
  EXPECT_EQ(out, "installing fdroid (resolving latest version, downloading, installing)...\n");

  // Most of the 1000 answers are still queued in this daemon and would come before the new ones,
  // so a fresh daemon takes its place. The old one is stopped first because both use the same
  // directory.
  daemon->stop();
  auto restarted = TestDaemon::start(dir / "run");
  ASSERT_TRUE(restarted);
  daemon = std::move(*restarted);
  fake = {};
  // Used by the lookup; the first poll then gets the error scripted below. That is why exactly one
  // sleep is recorded.
  answer_stores(false, 1);
  daemon->script(DaemonSocket::Admin, "InstallAppStore", reply::Admin{p::response::Ack{}, std::nullopt});
  daemon->script(DaemonSocket::Admin, "ListAppStores",
                 reply::Admin{p::response::Error{"store index broken"}, std::nullopt});
  auto failed = install();
  ASSERT_FALSE(failed.first);
  EXPECT_EQ(failed.first.error().text, "store index broken");
  EXPECT_EQ(fake.sleeps.size(), 1u);

  // A refused install ends before the wait.
  fake = {};
  answer_stores(false, 1);
  daemon->script(DaemonSocket::Admin, "InstallAppStore", reply::Admin{p::response::Error{"no network"}, std::nullopt});
  auto refused = install();
  ASSERT_FALSE(refused.first);
  EXPECT_EQ(refused.first.error().text, "no network");
  // The "installing" line is not printed until the daemon has accepted the request, so a refusal
  // leaves the output empty.
  EXPECT_EQ(refused.second, "");
  EXPECT_TRUE(fake.sleeps.empty());
}

}  // namespace
}  // namespace korvo::cli
