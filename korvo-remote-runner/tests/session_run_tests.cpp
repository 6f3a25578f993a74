// The built runner over whole sessions of a fake bundle: start in each mode, then stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include "backend/systemd_unit.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/support/utf8.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;
using namespace std::string_view_literals;

// A registry that cannot be read gives an empty list here, so a caller's size assertion fails
// before any record is indexed. The lock test compares against that same empty list to show
// nothing was recorded.
std::vector<ProcessRecord> records_of(const RunnerBundle& b) {
  return read_process_registry(b.root + "/run/runner-processes.json").value_or(std::vector<ProcessRecord>{});
}

// The newline added at each end lets has_entry match the first and last variables too, since it
// looks for an entry with a newline on both sides.
std::string environ_of(std::int32_t pid) { return "\n" + read_text(fmt::format("/proc/{}/environ", pid)) + "\n"; }

// Matches a whole NAME=value entry, never a part of one: "A=1" is not found in "A=10" or "BA=1".
// Turning NULs into newlines lets the same search serve both /proc environ text and the line
// output of env.
bool has_entry(const std::string& environ, std::string_view entry) {
  std::string nul_separated = environ;
  std::replace(nul_separated.begin(), nul_separated.end(), '\0', '\n');
  return nul_separated.find(fmt::format("\n{}\n", entry)) != std::string::npos;
}

TEST(SessionRun, MobileSessionStagesTheHostThenStopEndsIt) {
  TempDir apps_home;
  std::string apps = apps_home / "applications";
  // These fragments begin with a comma because they continue lists already present in the
  // fixture's manifest. The space in the window path exercises quoting in the desktop entry, and
  // "/stale" is a value the runner has to replace.
  RunnerBundle b(R"(, "--window-binary", "/opt/korvo window/bin/korvo-window")",
                 fmt::format(R"(, ["KORVO_UT_APPLICATIONS_DIR", "{}"], ["KORVO_REMOTE_PROFILE", "ubuntu-touch"], )"
                             R"(["KORVO_PANEL_NATURAL_ORIENTATION", "0"], ["KORVO_WINDOW_VULKAN_LOADER_DIR", "/stale"])",
                             apps),
                 "");
  // The mobile launcher lives in the bundle, whose root is known only now.
  std::string mobile = b.stage_component("korvo-launcher-mobile");
  write_text(b.manifest, read_text(b.manifest) + fmt::format("mobile_ui_binary = \"{}\"\n", mobile));
  write_text(b.root + "/system-root/lib64/libkorvo_vulkan_loader.so", "loader");

  auto out = b.run({"--manifest", b.manifest, "--mobile"});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_TRUE(out->success()) << out->err;
  std::string run = b.root + "/run";
  // The whole of stderr is compared, so this pins the order of the staging steps as well as their
  // wording, and any extra warning fails the test. In the format string {0} is the run directory
  // and {1} the applications directory.
  EXPECT_EQ(out->err, fmt::format("korvo-remote-runner: engaged the Lomiri rotation lock (was false; restored on stop)\n"
                                  "korvo-remote-runner: staged libvulkan.so -> libkorvo_vulkan_loader.so (NDK Vulkan "
                                  "loader alias)\n"
                                  "korvo-remote-runner: staged window-only Vulkan loader domain at {0}/window-vulkan-loader\n"
                                  "korvo-remote-runner: staged window desktop hint entry {1}/korvo-window.desktop\n"
                                  "korvo-remote-runner: staged launcher drawer entry {1}/korvo-launcher.desktop\n"
                                  "korvo-remote-runner: mobile launcher started\n",
                                  run, apps));
  // The path contains a space, so the Exec value has to be quoted or it would split into two
  // words. The newlines around it make the match cover the complete line.
  EXPECT_NE(read_text(apps + "/korvo-window.desktop").find("\nExec=\"/opt/korvo window/bin/korvo-window\"\n"),
            std::string::npos);
  // The stop below reads the former value back from the session, so it has to outlive the runner
  // process that engaged the lock.
  EXPECT_EQ(read_text(run + "/rotation-lock.prev"), "false");

  auto records = records_of(b);
  ASSERT_EQ(records.size(), 2u);  // the daemon, then the mobile launcher
  EXPECT_EQ(records[0].executable, b.root + "/bin/korvo-launcher-daemon");
  // The staged launcher is a script, so the executable of its process is the interpreter, the
  // bundle's own sh. The script's path appears only as an argument, checked through cmdline below.
  EXPECT_EQ(records[1].executable, b.root + "/bin/sh");
  // The daemon got the staged loader directory in place of the manifest's value.
  EXPECT_TRUE(has_entry(environ_of(records[0].pid), "KORVO_WINDOW_VULKAN_LOADER_DIR=" + run + "/window-vulkan-loader"));
  // The kernel ends each argument with a NUL, the last one included. The sv suffix keeps those
  // NULs in the format string; as a plain C string it would stop at the first one, right after
  // "/bin/sh".
  EXPECT_EQ(read_text(fmt::format("/proc/{}/cmdline", records[1].pid)),
            fmt::format("{}/bin/sh\0{}\0--desktop_file_hint={}/korvo-launcher.desktop\0"sv, b.root, mobile, apps));

  // The stop: rotation lock back, every recorded process ended, registry gone, unit stopped.
  fs::remove(b.calls);
  // The call log was removed just before this, so the comparison below sees the calls of the stop
  // alone and none from the start.
  auto stopped = b.run({"--manifest", b.manifest, "--stop", "--mobile"}, {{"KORVO_RUNNER_NO_SYSTEMD_ESCAPE", ""}});
  ASSERT_TRUE(stopped) << stopped.error().text;
  EXPECT_TRUE(stopped->success()) << stopped->err;
  EXPECT_EQ(stopped->err, "korvo-remote-runner: restored the Lomiri rotation lock to false\n");
  // The records were read before the stop, which is why they can still identify the processes once
  // the registry file is gone.
  for (const ProcessRecord& r : records) EXPECT_FALSE(process_record_is_live(r)) << r.executable;
  EXPECT_FALSE(fs::exists(run + "/runner-processes.json"));
  std::string unit = backend_unit_name(b.root);
  // The order matters: the rotation lock is put back first, the client is asked to shut down next,
  // and the unit is stopped before its failed state is reset.
  EXPECT_EQ(calls(b.calls),
            (std::vector<Lines>{{"gsettings", "set", "com.lomiri.touch.system", "rotation-lock", "false"},
                                {"korvo", "shutdown"},
                                {"systemctl", "--user", "stop", unit},
                                {"systemctl", "--user", "reset-failed", unit}}));
}

TEST(SessionRun, StopSparesItsAncestorsAndFailsOnAnUnreadableRegistry) {
  TempDir apps_home;
  std::string apps = apps_home / "applications";
  RunnerBundle b("", fmt::format(R"(, ["KORVO_UT_APPLICATIONS_DIR", "{}"])", apps));
  // Cut off in the middle of an object, so the file exists and can be read but does not parse.
  write_text(b.root + "/run/runner-processes.json", "[{\"pid\": ");
  std::string hint = "--desktop_file_hint=" + apps + "/korvo-window.desktop";
  // exec -a replaces bash with sleep under the hint as its argv[0]. The pid stays the same, so
  // stale.pid() is the process that holds the hint.
  ChildProcess stale = start({"/bin/bash", "-c", fmt::format("exec -a '{}' sleep 60", hint)});
  // Until the exec has happened the command line still begins with /bin/bash. Waiting makes sure
  // the stop meets the process in its final form.
  ASSERT_TRUE(eventually([&] { return read_text(fmt::format("/proc/{}/cmdline", stale.pid())).starts_with(hint); }));

  // The runner and the program that started it both carry the hint; neither is ended.
  ArgList parent = {"python3", "-c", "import subprocess, sys; sys.exit(subprocess.call(sys.argv[2:]))", hint};
  // Python sees "-c" as argv[0] and the hint as argv[1], and runs what follows from argv[2] on. It
  // exits with the runner's own status, so the 1 checked below is the runner's.
  auto out = b.run({"--manifest", b.manifest, "--stop", hint}, {}, parent);
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_EQ(wait_status_text(out->wait_status), "exit status: 1");
  std::string registry = b.root + "/run/runner-processes.json";
  // Only the start is compared, because the parser's own description of the error follows the
  // colon.
  EXPECT_TRUE(out->err.starts_with("korvo-remote-runner: WARNING: process registry unavailable: parse process registry " +
                                   registry + ": "))
      << out->err;
  // Both lines are searched for as one piece, which proves they are adjacent: the stale holder is
  // still ended after the registry warning, and only then does the stop report itself incomplete.
  EXPECT_NE(out->err.find(fmt::format("korvo-remote-runner: terminating stale Lomiri desktop-hint holder pid={}\n"
                                      "korvo-remote-runner: stack stop incomplete: process registry unavailable\n",
                                      stale.pid())),
            std::string::npos)
      << out->err;
  auto status = stale.wait();
  ASSERT_TRUE(status);
  // WTERMSIG means something only when WIFSIGNALED holds, hence the order. SIGTERM shows the
  // holder was asked to end and did not simply run out its 60 seconds.
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
  EXPECT_EQ(calls(b.calls), (std::vector<Lines>{{"korvo", "shutdown"}}));
}

TEST(SessionRun, DesktopSessionStartsBothLaunchersAndLaunchesThroughTheClient) {
  RunnerBundle b;
  b.stage_component("korvo-launcher-shell");
  b.stage_component("korvo-launcher-apps-ui");
  auto out = b.run({"--manifest", b.manifest, "--desktop", "--launch-package", "com.example.game_2"});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_TRUE(out->success()) << out->err;
  EXPECT_EQ(out->err, "korvo-remote-runner: desktop launcher started (shell + apps UI)\n");
  auto records = records_of(b);
  // The daemon and both launchers. The count is asserted first because the loop below would pass
  // without checking anything on an empty list.
  ASSERT_EQ(records.size(), 3u);
  for (const ProcessRecord& r : records) EXPECT_TRUE(process_record_is_live_within(r, b.root));
  // Only the last call is pinned: the package is launched through the client after the stack has
  // been brought up.
  EXPECT_EQ(calls(b.calls).back(), (Lines{"korvo", "launch", "com.example.game_2"}));
  EXPECT_TRUE(fs::exists(b.root + "/sessions/s/launcher-shell.log"));
  EXPECT_TRUE(fs::exists(b.root + "/sessions/s/launcher-apps-ui.log"));

  // A second start while this stack runs leaves its daemon's sockets where they are, and says why.
  out = b.run({"--manifest", b.manifest, "--desktop", "--launch-package", "com.example.game_2"});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_EQ(wait_status_text(out->wait_status), "exit status: 1");
  EXPECT_EQ(out->err, "korvo-remote-runner: another session's daemon is listening on " + b.root +
                          "/run/launcher-bootstrap.sock\n");
  for (std::string_view socket : {"launcher-bootstrap.sock", "launcher-protocol.sock"}) {
    EXPECT_TRUE(fs::exists(b.root + "/run/" + std::string(socket))) << socket;
  }
  // The refused start neither adds nor drops records. If it rewrote the registry, the stop that
  // follows could no longer find the first stack's processes.
  EXPECT_EQ(records_of(b), records);
  // This stop has to come before the next start, which would otherwise be refused for the
  // listening daemon and never reach the package name check.
  auto stopped = b.run({"--manifest", b.manifest, "--stop"});
  ASSERT_TRUE(stopped) << stopped.error().text;
  EXPECT_TRUE(stopped->success()) << stopped->err;

  // A package name that could be an option or a path is refused before the client runs; the
  // stack stays up outside Flatpak mode.
  fs::remove(b.calls);
  out = b.run({"--manifest", b.manifest, "--desktop", "--launch-package", "-rf com.x"});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_EQ(wait_status_text(out->wait_status), "exit status: 1");
  // The start's own messages come first, so only the end is compared. The name begins with a dash
  // and contains a space.
  EXPECT_TRUE(out->err.ends_with("korvo-remote-runner: invalid package name \"-rf com.x\"\n")) << out->err;
  for (const Lines& call : calls(b.calls)) EXPECT_NE(call[0], "korvo");
}

TEST(SessionRun, PlainSessionProvisionsLaunchesAndLeavesItsTimingThenStops) {
  RunnerBundle b("", "",
                 "apk_path = \"/b/game.apk\"\n"
                 "install_apk_paths = [\"/b/only.apk\"]\n"
                 "provisioned_apks = [{ package_name = \"com.example.game\", version_code = 3, apk_path = \"/b/p.apk\" }]\n"
                 "extension_install = { id = \"com.plain\", bundle_path = \"/b/plain.kext\", clear_data = false, live_enabled = false }\n");
  stage_test_daemon(b);
  auto out = b.run({"--manifest", b.manifest});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_TRUE(out->success()) << out->err;
  EXPECT_EQ(out->err, fmt::format("korvo-remote-runner: installed extension com.plain\n"
                                  "korvo-remote-runner: provisioned package com.example.game\n"
                                  "korvo-remote-runner: installed APK package com.example.game\n"
                                  "korvo-remote-runner: WARNING: benchmark snapshot skipped; missing {}/bin/korvo-bench\n",
                                  b.root));
  EXPECT_EQ(out->out, "installed com.example.game\nlaunched com.example.game pid=4242 session_id=display-1\n");
  // live_enabled = false in the manifest shows up as --no-live, while clear_data = false adds no
  // option.
  EXPECT_EQ(calls(b.calls).back(), (Lines{"korvo", "extensions", "install", "/b/plain.kext", "--no-live", "--wait", "--allow-unsigned"}));
  std::string requests = read_text(b.dir / "requests");
  for (std::string_view variant : {"ListInstalledApps", "\"apk_path\":\"/b/p.apk\"", "\"apk_path\":\"/b/only.apk\"",
                                   "\"apk_path\":\"/b/game.apk\"", "LaunchApp"}) {
    // Each search runs on what is left after the previous hit, so a request that came too early is
    // not found. For example, once "/b/only.apk" is matched, "/b/game.apk" must appear after it.
    std::size_t at = requests.find(variant);
    ASSERT_NE(at, std::string::npos) << variant << " in " << requests;
    requests.erase(0, at);  // in this order
  }
  std::string timing = read_text(b.root + "/sessions/s/benchmark/startup/timing.json");
  // The indentation and line breaks are compared along with the values, so a change of JSON layout
  // fails here too.
  EXPECT_TRUE(timing.starts_with("{\n  \"schema_version\": 1,\n  \"benchmark_id\": \"remote-runner\",\n")) << timing;
  // 4242 is the same pid that stdout reported for the launched package.
  EXPECT_NE(timing.find("\"runtime_pid\": 4242,\n  \"status\": \"passed\",\n"), std::string::npos) << timing;
  // The list is empty although stderr carried a benchmark snapshot warning: that warning is not
  // copied into the timing file.
  EXPECT_TRUE(timing.ends_with("\n  },\n  \"warnings\": []\n}\n")) << timing;

  auto records = records_of(b);
  ASSERT_EQ(records.size(), 1u);
  auto stopped = b.run({"--manifest", b.manifest, "--stop"});
  ASSERT_TRUE(stopped) << stopped.error().text;
  EXPECT_TRUE(stopped->success()) << stopped->err;
  EXPECT_FALSE(process_record_is_live(records[0]));
  EXPECT_FALSE(fs::exists(b.root + "/run/runner-processes.json"));
}

TEST(SessionRun, DeckStartsTheWrapperAndStartsNoBackend) {
  RunnerBundle b("", R"(, ["KORVO_NATIVE_WAYLAND", "1"], ["KORVO_HOST_AUDIO_RUNTIME_DIR", "/manifest/audio"])");
  std::string sh = stage_program(b.root, "/bin/sh", "sh");
  // Opening a FIFO for reading blocks until a writer opens it. The wrapper's read line therefore
  // keeps it alive while the test inspects its record.
  ASSERT_EQ(::mkfifo((b.dir / "fifo").c_str(), 0600), 0);
  write_script(b.root + "/korvo-steam-launch.sh",
               fmt::format("#!{}\nenv > '{}'\nread line < '{}'\n", sh, b.dir / "deck.env", b.dir / "fifo"));
  std::string audio = b.dir / "audio";
  write_text(audio + "/gamescope-environment", "GAMESCOPE_WAYLAND_DISPLAY=gamescope-0\n");
  write_text(audio + "/gamescope-0", "");
  // The runner's own environment and the manifest both name an audio directory. The checks below
  // show that the runner's value reaches the wrapper and "/manifest/audio" does not.
  auto out = b.run({"--manifest", b.manifest, "--deck"}, {{"KORVO_HOST_AUDIO_RUNTIME_DIR", audio}, {"DISPLAY", ":0"}});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_TRUE(out->success()) << out->err;
  EXPECT_EQ(out->err, "korvo-remote-runner: Steam Deck session supervisor started\n");
  auto records = records_of(b);
  ASSERT_EQ(records.size(), 1u);  // the wrapper alone: no daemon
  EXPECT_EQ(records[0].executable, sh);
  // The wrapper runs on after the runner has returned, so its output file may not exist yet or may
  // still be empty.
  ASSERT_TRUE(eventually([&] { return read_text(b.dir / "deck.env").ends_with("\n"); }));
  std::string env = "\n" + read_text(b.dir / "deck.env");
  EXPECT_TRUE(has_entry(env, "DISPLAY=:0"));  // kept for the wrapper
  EXPECT_TRUE(has_entry(env, "GAMESCOPE_WAYLAND_DISPLAY=gamescope-0"));
  EXPECT_TRUE(has_entry(env, "KORVO_HOST_AUDIO_RUNTIME_DIR=" + audio));
  // The bare name is searched for, so the variable must be absent whatever its value. A value of
  // "1" is what makes the session environment rule drop an inherited DISPLAY, which this wrapper
  // needs.
  EXPECT_EQ(env.find("KORVO_NATIVE_WAYLAND"), std::string::npos);
  EXPECT_EQ(env.find("/manifest/audio"), std::string::npos);
  EXPECT_FALSE(fs::exists(b.root + "/run/launcher-daemon.pid"));
}

// A bundle root that resolves to "/" would make every process the bundle's own: a process of
// the user's, recorded with its true start time, and its descendants. The start and the stop
// are refused with an error naming the setting before anything is run or signalled.
TEST(SessionRun, ARootThatResolvesToTheFileSystemRootIsRefused) {
  RunnerBundle b;
  ChildProcess users = start({"/bin/sleep", "60"});
  // Read from the live process, so the pid and start time are true. A stop that trusted the
  // registry alone would take this record as a match.
  auto record = manifest::read_live_process_record(static_cast<std::uint32_t>(users.pid()));
  ASSERT_TRUE(record) << record.error().text;
  const std::string registry = b.root + "/run/runner-processes.json";
  ASSERT_TRUE(write_process_registry(registry, {*record}));
  const std::string manifest = read_text(b.manifest);
  const std::string own_root = fmt::format("remote_root = \"{}\"", b.root);
  // Going up from "/" stays at "/", so three steps reach it from any root at most three
  // directories deep. This spelling proves that the resolved path is judged and not the text.
  for (const std::string& root : {std::string("/"), b.root + "/../../.."}) {
    // Each pass edits the original text. After the first pass the file no longer contains
    // own_root, and replace would throw on a failed find.
    std::string text = manifest;
    text.replace(text.find(own_root), own_root.size(), fmt::format("remote_root = \"{}\"", root));
    write_text(b.manifest, text);
    for (ArgList mode : {ArgList{"--stop"}, ArgList{}}) {
      // Built before the insert below, since an empty mode is what marks a start.
      SCOPED_TRACE(root + (mode.empty() ? " start" : " stop"));
      mode.insert(mode.begin(), {"--manifest", b.manifest});
      auto out = b.run(mode);
      ASSERT_TRUE(out) << out.error().text;
      EXPECT_EQ(wait_status_text(out->wait_status), "exit status: 1");
      EXPECT_EQ(out->err, fmt::format("korvo-remote-runner: remote_root \"{}\" resolves to \"/\", where every process "
                                      "would count as the bundle's own; refusing it\n",
                                      root));
      EXPECT_EQ(calls(b.calls), std::vector<Lines>{});  // no shutdown, no daemon, no unit
      // Checked in every pass, so a signal sent by one combination is reported under that
      // combination's trace.
      EXPECT_TRUE(process_record_is_live(*record));
      EXPECT_EQ(read_process_registry(registry).value_or(std::vector<ProcessRecord>{}), std::vector<ProcessRecord>{*record});
    }
  }
}

// A runner killed while another one holds the registry lock has started nothing: the lock is
// taken before the Deck wrapper is started, so no wrapper runs unrecorded where no stop finds it.
TEST(SessionRun, ARunnerKilledWhileWaitingForTheRegistryLockLeavesNothingRunning) {
  RunnerBundle b;
  std::string sh = stage_program(b.root, "/bin/sh", "sh");
  std::string started = b.dir / "wrapper-started";
  // The wrapper's first act is to create the marker file. It then becomes a long sleep, so if it
  // had been started it would leave both a file and a running process.
  write_script(b.root + "/korvo-steam-launch.sh", fmt::format("#!{}\n: > '{}'\nexec '{}' 60\n", sh, started,
                                                              stage_program(b.root, "/bin/sleep", "sleep")));
  const std::string lock_path = b.root + "/run/runner-processes.json.lock";
  fs::create_directories(b.root + "/run");
  // O_CLOEXEC keeps this descriptor out of the runner. An inherited copy would show up in the
  // runner's fd directory and satisfy the wait below before the runner had opened the lock itself.
  UniqueFd other_runner(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  ASSERT_EQ(::flock(other_runner.get(), LOCK_EX), 0);

  // Spawned directly because the test has to act while the runner is still blocked.
  SpawnRequest deck = b.runner({"--manifest", b.manifest, "--deck"});
  deck.stdout_mode = deck.stderr_mode = StdioMode::Null;
  auto runner = spawn_process(deck);
  ASSERT_TRUE(runner) << runner.error().text;
  // Seeing the lock file open is enough: whether or not the runner has entered its lock call yet,
  // it cannot get past it while the test holds the lock. The error codes turn a vanished entry
  // into "not yet" instead of an exception.
  auto waits_for_the_lock = [&] {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator(fmt::format("/proc/{}/fd", runner->pid()), ec)) {
      if (fs::read_symlink(fd.path(), ec) == fs::path(lock_path)) return true;
    }
    return false;
  };
  ASSERT_TRUE(eventually(waits_for_the_lock));
  // SIGKILL cannot be caught, so the runner gets no chance to clean up and whatever it had started
  // would still be there.
  ASSERT_EQ(::kill(runner->pid(), SIGKILL), 0);
  auto status = runner->wait();
  ASSERT_TRUE(status) << status.error().text;
  EXPECT_EQ(wait_status_text(*status), "signal: 9 (SIGKILL)");
  // Released only after the runner has been reaped; a runner still alive could otherwise take the
  // lock and carry on.
  other_runner.reset();

  EXPECT_EQ(calls(b.calls), std::vector<Lines>{});  // the log sink never ran
  EXPECT_FALSE(fs::exists(started));
  EXPECT_EQ(records_of(b), std::vector<ProcessRecord>{});
}

}  // namespace
}  // namespace korvo::runner
