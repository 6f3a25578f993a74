// A staged bundle in a temporary tree: the built korvo, the built runner and the tests' daemon
// as the bundle's programs, run the way a user runs them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "cli_process.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/sha256.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/staged_manifest.hpp"
#include "korvo/testing/test_daemon.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace res = protocol::response;
namespace fs = korvo::testing::fs;
using korvo::testing::DaemonSocket;
using korvo::testing::StagedManifest;
using korvo::testing::TempDir;
using korvo::testing::TestDaemon;

const std::string runner_bin = KORVO_BINARY_DIR "/bin/korvo-remote-runner";

// A file that cannot be opened reads as empty text. The destructor of Bundle relies on this when
// no daemon has left a pid file.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the missing parent directories and replaces what the file held. The stream is a temporary
// that closes at the end of its statement, so the content is written out before the mode changes
// and before a script is run.
void write_text(const std::string& path, std::string_view text, bool executable = false) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all);
}

// A payload as the daemon program's --answer takes it, quoted for a TOML literal string.
std::string answer_json(p::AdminResponsePayload payload) { return "'" + p::to_json(payload) + "'"; }

// A Capsule policy for the manifest's end, its ESB and input files given by `files` (TOML lines).
std::string capsule_table(std::string_view files) {
  // In TOML a key after a table header belongs to that table. This text therefore has to follow
  // the manifest's top-level keys, and the lines of `files` land inside the table.
  return fmt::format(R"([capsule]
product_id = "com.example.game"
product_name = "Game"
delivery = "archive"
primary_package = "com.example.game"
component_packages = ["com.example.game"]
shell_enabled = false
webview = "none"
{})",
                     files);
}

// The ESB lines of a bundle's game.esb, which holds "esb".
std::string esb_lines() {
  // The digest covers exactly the three bytes "esb", so the file has to be written without a line
  // feed. The path keeps its token, which korvo expands when it reads the manifest.
  return fmt::format("esb_path = \"@KORVO_BUNDLE_ROOT@/game.esb\"\nesb_sha256 = \"{}\"\n", Sha256::hex(Sha256::of("esb")));
}

// What the tests' daemon holds as a Capsule's stack: ready, the primary package installed.
korvo::testing::DaemonInventory capsule_inventory() {
  // The installed package is the one that capsule_table names as its only component, so the
  // entry's package check passes with this inventory and a test can reach the steps after it.
  p::DeploymentReadinessProbe ready;
  ready.ready = true;
  p::AppSummary primary;
  primary.set_package_name("com.example.game");
  korvo::testing::DaemonInventory inventory;
  inventory.installed_apps = {primary};
  inventory.answers = {{"GetDeploymentReadiness", res::DeploymentReadiness{ready}},
                       {"InstallApp", res::InstalledApp{primary}}};
  return inventory;
}

// A bundle in a tree of its own. The strings below are built from the members above them, so the
// order of declaration matters: `dir`, then `root`, then `run_dir`.
struct Bundle {
  TempDir dir;
  std::string root = dir / "b";
  std::string run_dir = root + "/run";
  std::string apps = dir / "apps";
  std::string calls = dir / "calls";
  std::string record = dir / "requests";

  // `daemon_args`: the TOML array's items; `extra`: further manifest lines.
  Bundle(std::string_view daemon_args, std::string_view extra = "", bool log_sink = true) {
    fs::create_directories(root + "/bin");
    // A copy, because korvo finds its bundle from the path of the running program: this one has to
    // lie in the bin/ of the tree.
    fs::copy_file(testing::korvo_bin, root + "/bin/korvo");
    fs::copy_file(runner_bin, root + "/bin/korvo-remote-runner");
    fs::copy_file(testing::test_daemon_bin, root + "/bin/korvo-launcher-daemon");
    // With these two left out the daemon does not come up, which is what the test of a failing
    // start uses.
    if (log_sink) {
      fs::copy_file(testing::fakes_dir + "/korvo-log-sink", root + "/bin/korvo-log-sink");
      fs::copy_file(testing::fakes_dir + "/record-call", root + "/bin/record-call");
    }
    StagedManifest manifest{.root = root, .daemon_args = std::string(daemon_args), .extra = std::string(extra)};
    // The text begins with a comma because it continues the list of pairs that `env` already
    // holds. The mark lets a test see that the manifest's environment has reached a program.
    manifest.env += fmt::format(R"(, ["KORVO_UT_APPLICATIONS_DIR", "{}"], ["KORVO_SESSION_MARK", "from the manifest"])", apps);
    write_text(root + "/launch.manifest", manifest.text());
  }
  ~Bundle() {
    // A daemon the runner left behind, should a test end early.
    auto pid = read_text(run_dir + "/launcher-daemon.pid");
    // The body runs before `dir` is destroyed, so the pid file can still be read. Empty text means
    // that there is no daemon to end.
    if (!pid.empty()) ::kill(std::stoi(pid), SIGTERM);
  }
  // Only builds the request, so that a test can add variables or change the streams before it
  // starts the program. HOME has to be among the variables: without it or KORVO_CAPSULE_REAL_HOME
  // korvo finds no bundle. The fakes come first in PATH and so win over system programs of the
  // same name.
  SpawnRequest korvo(std::vector<std::string> args) const {
    args.insert(args.begin(), root + "/bin/korvo");
    return {.argv = std::move(args),
            .environment = {"PATH=" + testing::fakes_dir + ":/usr/bin:/bin", "HOME=" + dir.str(),
                            "KORVO_FAKE_CALLS=" + calls, "KORVO_RUNNER_NO_SYSTEMD_ESCAPE=1"},
            .stdin_mode = StdioMode::Null,
            .stdout_mode = StdioMode::Capture,
            .stderr_mode = StdioMode::Capture,
            .time_limit = korvo::testing::wait_bound(testing::child_bound)};
  }
  // A status of -1 stands for two cases: the program could not be run, and then `err` holds the
  // reason, or it ended without exiting, as by a signal.
  testing::Run run(std::vector<std::string> args) const {
    auto done = run_process(korvo(std::move(args)));
    if (!done) return {-1, "", done.error().text};
    int st = done->wait_status;
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, std::move(done->out), std::move(done->err)};
  }
  // The stack is already up: its control socket is the daemon's.
  void use_stack_of(const TestDaemon& daemon) const {
    // The line is searched for as the manifest spells it, with the root written out. Should that
    // spelling change, `find` gives npos and `replace` throws std::out_of_range, so a test cannot
    // go on with the old socket unnoticed.
    std::string text = read_text(root + "/launch.manifest");
    std::string control = fmt::format("control_socket_path = \"{}/run/launcher-bootstrap.sock\"", root);
    text.replace(text.find(control), control.size(),
                 fmt::format("control_socket_path = \"{}\"", daemon.socket_path(DaemonSocket::Bootstrap)));
    write_text(root + "/launch.manifest", text);
  }
};

// One bundle goes through a stack's whole life: the first command starts it, the second uses it,
// the third shuts it down. The calls file and the daemon's record then show that all three dealt
// with the same daemon.
TEST(StagedBundleRun, TheRunnerBringsTheStackUpForTheLauncherThenAppLaunchUsesIt) {
  p::DeploymentReadinessProbe ready;
  ready.ready = true;
  p::LaunchedRuntimeSummary launched;
  launched.package_name = "com.example.game";
  launched.pid = 4242;
  launched.display_session_id = "session-1";
  Bundle b("");
  // The answers stand in single quotes, since the JSON's own double quotes would end a string in
  // double quotes.
  std::string daemon_args = fmt::format(
      R"("--protocol-socket", "--record", "{}", "--answer", "GetDeploymentReadiness", {}, "--answer", "LaunchApp", {}, "--answer", "RegisterSessionWaiter", {})",
      b.record, answer_json(res::DeploymentReadiness{ready}), answer_json(res::LaunchedRuntime{launched}),
      answer_json(res::Ack{}));
  std::string args_file = b.dir / "launcher-args";
  write_text(b.root + "/bin/fake-launcher",
             fmt::format("#!/bin/sh\nprintf '%s\\n' \"$@\" \"$KORVO_SESSION_MARK\" > '{}'\nexit 7\n", args_file), true);
  write_text(b.apps + "/korvo-launcher.desktop", "[Desktop Entry]\n");
  write_text(b.root + "/launch.manifest",
             [&] {
               std::string text = read_text(b.root + "/launch.manifest");
               // The record's path is known only once the bundle exists, so the arguments are put
               // in afterwards. The 16 characters replaced are the whole of `daemon_args = []`.
               // The launcher's line can simply be appended, as this manifest has no [capsule]
               // table at its end.
               text.replace(text.find("daemon_args = []"), 16, "daemon_args = [" + daemon_args + "]");
               return text + fmt::format("launcher_ui_binary = \"{}/bin/fake-launcher\"\n", b.root);
             }());

  // The stack is down: the runner starts it, then korvo becomes the launcher, whose status is
  // the process's.
  auto ui = b.run({"app", "launcher-ui"});
  EXPECT_EQ(ui.status, 7) << ui.err;
  // The hint comes from the applications directory that the manifest's environment names, and the
  // second line proves that the launcher runs with that environment.
  EXPECT_EQ(read_text(args_file),
            fmt::format("--desktop_file_hint={}/korvo-launcher.desktop\nfrom the manifest\n", b.apps));
  EXPECT_TRUE(fs::exists(b.run_dir + "/launcher-bootstrap.boot.lock"));

  // Now it is up: no second runner.
  auto launch = b.run({"app", "launch", "com.example.game"});
  EXPECT_EQ(launch.status, 0) << launch.err;
  EXPECT_EQ(launch.out, "launched com.example.game pid=4242\n");
  EXPECT_EQ(launch.err, "");

  // Other commands find the stack through the manifest's runtime directory.
  auto shutdown = b.run({"shutdown"});
  EXPECT_EQ(shutdown.status, 0) << shutdown.err;

  int log_sink_runs = 0;
  std::string calls = read_text(b.calls);
  // Walks the file line by line. On a last line without a line feed `end` is npos: `substr` then
  // takes the rest, and the whole remainder is removed, which ends the loop.
  for (std::string_view text = calls; !text.empty();) {
    std::size_t end = text.find('\n');
    if (text.substr(0, end).starts_with("korvo-log-sink\t")) ++log_sink_runs;
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  EXPECT_EQ(log_sink_runs, 1) << calls;  // the daemon, started once
  // The admin requests the daemon received, in order.
  std::vector<std::string> expected = {"GetDeploymentReadiness", "GetDeploymentReadiness", "LaunchApp",
                                       "RegisterSessionWaiter",  "ListRunningApps",         "Shutdown"};
  std::vector<std::string> admin_lines;
  std::ifstream requests(b.record);
  for (std::string line; std::getline(requests, line);) {
    // The record holds bootstrap requests as well. They are dropped so that the indexes below
    // count admin requests only.
    if (line.find("BootstrapRequest") == std::string::npos) admin_lines.push_back(line);
  }
  // Has to stop the test on a mismatch, since the loop below uses the indexes of `expected` on
  // `admin_lines`.
  ASSERT_EQ(admin_lines.size(), expected.size()) << read_text(b.record);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NE(admin_lines[i].find("\"" + expected[i] + "\""), std::string::npos) << admin_lines[i];
  }
  // Index 2 is the LaunchApp request in the list above.
  EXPECT_NE(admin_lines[2].find("\"com.example.game\""), std::string::npos);
}

// Without the log sink the runner gives up with status 1. Both app commands pass that on, and for
// launcher-ui it also shows that korvo did not go on to become the launcher.
TEST(StagedBundleRun, ADaemonThatNeverComesUpFailsTheStartWithTheRunnersStatus) {
  Bundle b("", "", /*log_sink=*/false);
  auto launch = b.run({"app", "launch", "com.example.game"});
  EXPECT_EQ(launch.status, 1);
  EXPECT_EQ(launch.out, "");
  // Only the end is compared, as other lines may come before korvo's own on the same stream.
  EXPECT_TRUE(launch.err.ends_with(fmt::format(
      "korvo: stack autostart failed: {}/bin/korvo-remote-runner exited with exit status: 1\n", b.root)))
      << launch.err;
  auto ui = b.run({"app", "launcher-ui"});
  EXPECT_EQ(ui.status, 1);
}

// The daemon is started by the test itself, and korvo runs as a child, so the signal reaches korvo
// alone and the daemon's list of requests can be read while it waits.
TEST(StagedBundleRun, SigintDuringTheEntryWaitStopsTheSessionAndExitsZero) {
  TempDir daemon_dir;
  auto started = TestDaemon::start(daemon_dir.str());
  ASSERT_TRUE(started) << started.error().text;
  auto& daemon = **started;
  p::LaunchedRuntimeSummary launched;
  launched.package_name = "com.example.game";
  launched.display_session_id = "session-2";
  korvo::testing::DaemonInventory inventory = capsule_inventory();
  // The app is listed with the session that the launch answers and with a launcher, so the wait
  // finds it alive at each poll and has no reason to end but the signal.
  inventory.running_apps = {{"com.example.game", "session-2", "com.example.launcher"}};
  inventory.answers.insert({{"LaunchApp", res::LaunchedRuntime{launched}},
                            {"RegisterSessionWaiter", res::Ack{}},
                            {"StopSession", res::Ack{}}});
  daemon.set_inventory(inventory);

  Bundle b("", capsule_table(esb_lines()));
  write_text(b.root + "/game.esb", "esb");
  b.use_stack_of(daemon);

  // The flag is given twice: the repetition is accepted, and the launch below is headless as with
  // one.
  SpawnRequest request = b.korvo({"app", "entry", "--headless", "--headless"});
  request.environment.push_back("XDG_RUNTIME_DIR=" + b.dir / "xdg");
  // Nothing here reads the child's output while it runs, so neither stream is captured.
  request.stdout_mode = StdioMode::Null;
  request.stderr_mode = StdioMode::Inherit;
  auto child = spawn_process(request);
  ASSERT_TRUE(child) << child.error().text;
  auto polls = [&] {
    int n = 0;
    for (const auto& r : daemon.requests()) n += r.variant == "ListRunningApps";
    return n;
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (polls() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Two polls show that korvo is inside its wait and past the first look. An earlier signal would
  // test another moment, and the deadline above makes a korvo that does not poll fail the test
  // instead of holding it.
  ASSERT_GE(polls(), 2);
  ::kill(child->pid(), SIGINT);
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << wait_status_text(*status);
  auto all = daemon.requests();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().variant, "StopSession");
  for (const auto& r : all) {
    if (r.variant != "LaunchApp") continue;
    // The variant's name was checked just before, so the payload has this type and the pointer is
    // not null.
    auto& launch = *std::get<p::message::AdminRequest>(*r.message).value.payload.get_if<p::request::LaunchApp>();
    EXPECT_TRUE(launch.headless);
    EXPECT_EQ(launch.package_name, "com.example.game");
  }
}

// Korvo's own files in a staged bundle that it locks, hashes or reads, with a FIFO, a device or a
// socket in their place: each is refused with its step's error naming it, within the run's bound,
// and left as it is; nothing is started or sent. A FIFO held korvo in the open for good, and
// /dev/zero in the digest, whatever signal came.
TEST(StagedBundleRun, KorvoLocksHashesAndReadsNoFileOfItsOwnThatIsNoRegularFile) {
  TempDir daemon_dir;
  auto started = TestDaemon::start(daemon_dir.str(), capsule_inventory());
  ASSERT_TRUE(started) << started.error().text;
  auto& daemon = **started;

  struct Place {
    std::string name;
    std::string file;  // below the bundle root
    std::string capsule_files;  // none: no Capsule, and the stack down
    std::vector<std::string> command;
    bool keeps_what_it_reads;
    std::string err;  // {} the file
  };
  const std::string profile = "input_profile_path = \"@KORVO_BUNDLE_ROOT@/profile.json\"\n";
  // Has the length and digits of a SHA-256 but fits no file here. It does not matter to the
  // result, because the file is refused before a digest could be compared.
  const std::string pinned = fmt::format("input_profile_sha256 = \"{}\"\n", std::string(64, 'a'));
  const Place places[] = {
      {"boot lock", "run/launcher-bootstrap.boot.lock", "", {"app", "launch", "com.example.game"}, false,
       "korvo: stack boot lock {}: {} is not a regular file\n"},
      {"Capsule ESB", "payload.esb",
       fmt::format("esb_path = \"@KORVO_BUNDLE_ROOT@/payload.esb\"\nesb_sha256 = \"{}\"\n", std::string(64, 'a')),
       {"app", "entry"}, false, "korvo: read managed Capsule input {}: {} is not a regular file\n"},
      {"pinned input profile", "profile.json", esb_lines() + profile + pinned, {"app", "entry"}, false,
       "korvo: read managed Capsule input {}: {} is not a regular file\n"},
      {"input profile", "profile.json", esb_lines() + profile, {"app", "entry"}, true,
       "korvo: read input profile {}: {} is not a regular file\n"},
  };
  for (const Place& place : places) {
    for (const auto& other : korvo::testing::kNotRegularFiles) {
      // An endless kind is left out where the step would gather in memory all that it reads; the
      // other steps are tried with it too.
      if (other.endless && place.keeps_what_it_reads) continue;
      SCOPED_TRACE(fmt::format("{}, {}", place.name, other.kind));
      const bool capsule = !place.capsule_files.empty();
      Bundle b("", capsule ? capsule_table(place.capsule_files) : "");
      write_text(b.root + "/game.esb", "esb");
      // The Capsule cases need a stack that answers, since they have to get past its start. The
      // boot lock case needs one that is down, as the lock is only taken to start it.
      if (capsule) b.use_stack_of(daemon);
      const std::string file = b.root + "/" + place.file;
      fs::create_directories(fs::path(file).parent_path());
      ASSERT_TRUE(other.make(file));
      // `symlink_status` does not follow a link, so the type compared afterwards is that of the
      // very thing put there.
      const auto kind = fs::symlink_status(file).type();
      // One daemon serves all the rounds, so only the requests after this count belong to the
      // present one.
      const std::size_t asked_before = daemon.requests().size();
      SpawnRequest request = b.korvo(place.command);
      request.environment.push_back("XDG_RUNTIME_DIR=" + b.dir / "xdg");
      auto done = run_process(request);
      ASSERT_TRUE(done) << done.error().text;
      EXPECT_EQ(wait_status_text(done->wait_status), "exit status: 1") << done->err;
      EXPECT_EQ(done->out, "");
      // The pattern comes from the table, hence `fmt::runtime`. Both of its places take the file:
      // the step names it once and the reason once more.
      EXPECT_TRUE(done->err.ends_with(fmt::format(fmt::runtime(place.err), file, file))) << done->err;
      EXPECT_EQ(fs::symlink_status(file).type(), kind);
      EXPECT_FALSE(fs::exists(b.run_dir + "/launcher-daemon.pid"));  // no runner started the stack
      auto asked = daemon.requests();
      // Some requests may have been sent by then: an input profile without a digest is read only
      // after the install. What must not follow is a saved profile or a launch.
      for (std::size_t i = asked_before; i < asked.size(); ++i) {
        EXPECT_NE(asked[i].variant, "SaveInputProfile");
        EXPECT_NE(asked[i].variant, "LaunchApp");
      }
    }
  }
}

}  // namespace
}  // namespace korvo::cli
