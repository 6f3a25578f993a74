/*
 * Exercises the start of the backend and its components, from the choice between a systemd user
 * unit and a detached process to the readiness waits, the process records and the launcher's
 * command line. Fake tools on PATH write their command lines to a file, which the tests read back
 * to see what was run and in which order. Tests of timeouts use a fake clock and count its pauses,
 * while those that start a daemon use the system clock, because a real process has to get ready.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <fmt/format.h>

#include "backend/backend_start.hpp"
#include "backend/components.hpp"
#include "backend/launcher_cli.hpp"
#include "backend/readiness.hpp"
#include "backend/systemd_unit.hpp"
#include "korvo/support/log.hpp"
#include "process_registry/registry.hpp"
#include "process_registry/stack_processes.hpp"
#include "korvo/support/utf8.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;
using manifest::LaunchManifest;


// Covers the pure parts of the unit start: its name, the reading of a cgroup file and the argument
// list.
TEST(SystemdUnit, NamesCgroupsAndCommandLine) {
  // Literal names pin how a root is turned into a unit name; comparing two calls with each other
  // would not notice a changed derivation.
  EXPECT_EQ(backend_unit_name(""), "korvo-backend-cbf29ce484222325");
  EXPECT_EQ(backend_unit_name("a"), "korvo-backend-af63dc4c8601ec8c");
  EXPECT_EQ(backend_unit_name("/opt/bundle"), backend_unit_name("/opt/bundle"));

  // "app.slice" has to be a whole path component. It may be followed by a scope, be the last
  // component, or stand on a later line that ends in CR LF; "my-app.slice2" merely contains the
  // letters and does not count.
  EXPECT_TRUE(cgroup_in_app_slice("0::/user.slice/user-1000.slice/app.slice/app-term.scope\n"));
  EXPECT_TRUE(cgroup_in_app_slice("1:name=systemd:/x\r\n0::/user.slice/user-1000.slice/app.slice\r\n"));
  EXPECT_TRUE(cgroup_in_app_slice("0::/a:b/app.slice/c"));  // the path itself may hold ":"
  EXPECT_FALSE(cgroup_in_app_slice("0::/user.slice/user-1000.slice/session-2.scope"));
  EXPECT_FALSE(cgroup_in_app_slice("/app.slice/\n0:/app.slice/x"));  // fewer than two ":"
  EXPECT_FALSE(cgroup_in_app_slice("0::/my-app.slice2/x"));
  EXPECT_FALSE(cgroup_in_app_slice(""));

  // The value "x y=z" stays inside one argument, so no quoting is needed. The "--" closes
  // systemd-run's own options, without which it would try to read the daemon's "--x" as one of
  // them.
  EXPECT_EQ(backend_systemd_run_args("u", {{"A", "x y=z"}, {"B", ""}}, {"/bin/d", "--x"}),
            (Lines{"systemd-run", "--user", "--collect", "--quiet", "--unit=u", "--slice=session.slice",
                   "--description=Korvo backend (launcher daemon + stack)", "--setenv=A=x y=z", "--setenv=B=", "--",
                   "/bin/d", "--x"}));
  EXPECT_EQ(backend_systemd_run_args("u", {}, {}).back(), "--");
}

// Each row gives the switches and surroundings and expects a unit or none, the reason text, and
// whether systemctl was run to get there.
TEST(SystemdUnit, DecisionTableAndWhenTheManagerIsAsked) {
  const std::string in_app = "0::/user.slice/user-1000.slice/app.slice/app-term.scope";
  const std::string unit = backend_unit_name("/b");
  struct Case {
    Vars switches;
    bool in_app;
    std::string show_status;
    // Empty when the decision is against a user unit.
    std::optional<std::string> unit;
    std::string_view reason;
    // Whether the user manager is expected to be asked, which costs a systemctl call.
    bool asks;
  };
  // The rows show the precedence. The NO switch beats FORCE and asks nothing; FORCE makes up for a
  // missing app scope but not for a missing manager. Both switches count with the value "1" alone:
  // "yes" and "true" leave the decision to the cgroup.
  const Case cases[] = {
      {{{"KORVO_RUNNER_NO_SYSTEMD_ESCAPE", "1"}, {"KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE", "1"}}, true, "0", std::nullopt,
       "escape disabled by KORVO_RUNNER_NO_SYSTEMD_ESCAPE", false},
      {{{"KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE", "1"}}, false, "0", unit, "forced by KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE", true},
      {{{"KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE", "1"}}, true, "1", std::nullopt,
       "escape forced but no systemd user manager is reachable", true},
      {{{"KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE", "yes"}}, false, "0", std::nullopt, "runner is not inside an application scope",
       false},
      {{}, true, "0", unit, "runner is inside an app.slice application scope", true},
      {{{"KORVO_RUNNER_NO_SYSTEMD_ESCAPE", "true"}}, true, "3", std::nullopt,
       "runner is inside an app.slice scope but no systemd user manager is reachable — the backend stays freezable by "
       "the shell's app lifecycle",
       true},
  };
  for (const Case& c : cases) {
    // A new directory for each row, so the call file holds the calls of that row alone.
    TempDir dir;
    Vars vars = c.switches;
    vars.push_back({"PATH", kFakes + ":/usr/bin:/bin"});
    vars.push_back({"KORVO_FAKE_CALLS", dir / "calls"});
    vars.push_back({"KORVO_FAKE_SYSTEMCTL_SHOW_STATUS", c.show_status});
    auto decision = backend_systemd_escape_decision("/b", ProcessEnv(vars), c.in_app ? in_app : "0::/");
    EXPECT_EQ(decision.unit, c.unit) << c.reason;
    EXPECT_EQ(decision.reason, c.reason);
    auto made = calls(dir / "calls");
    if (c.asks) {
      // The whole list is compared, so a second question to the manager would fail here too.
      EXPECT_EQ(made, (std::vector<Lines>{{"systemctl", "--user", "show", "--property=Version", "--value"}})) << c.reason;
    } else {
      EXPECT_TRUE(made.empty()) << c.reason;
    }
  }
  // Without systemctl at all the manager counts as unreachable.
  EXPECT_FALSE(systemd_user_manager_reachable(ProcessEnv(Vars{{"PATH", "/nonexistent"}})));
}

// The fake systemctl exits with 5 for the stop, and reset-failed must still follow it.
TEST(SystemdUnit, StopAndResetIgnoreFailures) {
  Bundle b;
  b.env.set("KORVO_FAKE_SYSTEMCTL_STATUS", "5");
  systemctl_stop_unit("korvo-backend-1", b.env);
  EXPECT_EQ(calls(b.calls_file), (std::vector<Lines>{{"systemctl", "--user", "stop", "korvo-backend-1"},
                                                     {"systemctl", "--user", "reset-failed", "korvo-backend-1"}}));
  systemctl_reset_failed_unit("u", ProcessEnv(Vars{{"PATH", "/nonexistent"}}));  // cannot even start: nothing happens
}

// Covers how the daemon's arguments are adjusted before a start, with the order of the remaining
// arguments kept.
TEST(BackendStart, DaemonArgumentPreparation) {
  using Args = std::vector<std::string>;
  // With an adapter present and the flag false, both copies of "--null-audio" go. The flag true
  // keeps it, and so does a list without an adapter, where it stays even though the flag is false.
  EXPECT_EQ(daemon_args_without_null_audio({"--audio-adapter-binary", "/x", "--null-audio", "--null-audio"}, false),
            (Args{"--audio-adapter-binary", "/x"}));
  EXPECT_EQ(daemon_args_without_null_audio({"--audio-adapter-binary", "/x", "--null-audio"}, true),
            (Args{"--audio-adapter-binary", "/x", "--null-audio"}));
  EXPECT_EQ(daemon_args_without_null_audio({"--null-audio"}, false), (Args{"--null-audio"}));

  EXPECT_EQ(audio_adapter_args({"--a", "--audio-adapter-host-runtime-dir", "/old"}, "/new"),
            (Args{"--a", "--audio-adapter-host-runtime-dir", "/old"}));  // no adapter: untouched
  // The old directory pair goes, as does a last option that has lost its value, and one new pair
  // is appended at the end.
  EXPECT_EQ(audio_adapter_args({"--audio-adapter-binary", "/x", "--audio-adapter-host-runtime-dir", "/old", "--b",
                                "--audio-adapter-host-runtime-dir"},
                               "/run/user/1000"),
            (Args{"--audio-adapter-binary", "/x", "--b", "--audio-adapter-host-runtime-dir", "/run/user/1000"}));
  // Without a directory the option is dropped and nothing takes its place.
  EXPECT_EQ(audio_adapter_args({"--audio-adapter-binary", "/x", "--audio-adapter-host-runtime-dir"}, std::nullopt),
            (Args{"--audio-adapter-binary", "/x"}));
  // The byte 0xff is not valid UTF-8 and comes out as U+FFFD, the three bytes EF BF BD.
  EXPECT_EQ(audio_adapter_args({"--audio-adapter-binary", "/x"}, std::string("/r\xff")),
            (Args{"--audio-adapter-binary", "/x", "--audio-adapter-host-runtime-dir", "/r\xEF\xBF\xBD"}));

  LaunchManifest m;
  m.daemon_binary = "/b/bin/d";
  EXPECT_EQ(daemon_command_line(m, {"--x"}), (Args{"/b/bin/d", "--x"}));

  // A value of nothing but blanks is passed over for the next entry of that name, while the chosen
  // value keeps its own blanks. If no entry qualifies, the profile is "remote".
  m.env = {{"KORVO_REMOTE_PROFILE", "  "}, {"KORVO_REMOTE_PROFILE", " desk "}};
  EXPECT_EQ(remote_profile_from_env(m), " desk ");
  m.env = {{"KORVO_REMOTE_PROFILE", ""}};
  EXPECT_EQ(remote_profile_from_env(m), "remote");
}

// KORVO_DIAGNOSTICS_ROOT decides the budget root wherever it stands in the list relative to
// KORVO_DIAGNOSTICS_DIR; with neither set it is the session directory.
TEST(BackendStart, LogSinkCommandLine) {
  Bundle b;
  b.manifest.env = {{"KORVO_DIAGNOSTICS_ROOT", "/diag-root"}, {"KORVO_DIAGNOSTICS_DIR", "/diag-dir"}};
  auto command = runner_log_sink_command(b.manifest, "/s/x.log", "/p", {});
  ASSERT_TRUE(command);
  EXPECT_EQ(*command, (Lines{b.root + "/bin/korvo-log-sink", "run", "--log", "/s/x.log", "--budget-root", "/diag-root",
                             "--", "/p"}));
  b.manifest.env = {{"KORVO_DIAGNOSTICS_DIR", "/diag-dir"}, {"KORVO_DIAGNOSTICS_ROOT", "/diag-root"}};
  // Index 5 is the value after "--budget-root": the sink, "run", "--log" and the log path come
  // first.
  EXPECT_EQ((*runner_log_sink_command(b.manifest, "/l", "/p", {"a"}))[5], "/diag-root");
  b.manifest.env.clear();
  EXPECT_EQ((*runner_log_sink_command(b.manifest, "/l", "/p", {"a"}))[5], b.manifest.session_dir);

  // The sink is looked for while the command is built, so a missing one is reported before a
  // process is started.
  fs::remove(b.root + "/bin/korvo-log-sink");
  EXPECT_EQ(runner_log_sink_command(b.manifest, "/l", "/p", {}).error().text,
            "staged korvo-log-sink is missing: " + b.root + "/bin/korvo-log-sink");
  // "/" has no parent to look for the sink in. The sink is already gone at this point, so the
  // different message also shows that the parent is tested first.
  b.manifest.daemon_binary = "/";
  EXPECT_EQ(runner_log_sink_command(b.manifest, "/l", "/p", {}).error().text, "daemon binary has no parent directory");
}

// Checks the unit path from the message on stderr to the exact calls. The order matters because
// systemd keeps a failed unit loaded under its name, which would block a new unit of that name
// until it is reset.
TEST(BackendStart, UserUnitRunsResetThenSystemdRunWithTheSessionEnvironment) {
  Bundle b;
  WaitClock clock = WaitClock::system();
  std::string unit = backend_unit_name(b.root);
  log::set_program_name("korvo-remote-runner");
  ::testing::internal::CaptureStderr();
  auto started = runner_start_backend(b.manifest, b.daemon_command(0), {b.env, clock},
                                      EscapeDecision{unit, "forced by KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE"});
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << started.error().text;
  EXPECT_EQ(err, fmt::format("korvo-remote-runner: starting backend as user unit {} (forced by KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE)\n", unit));
  Lines run = {"systemd-run", "--user", "--collect", "--quiet", "--unit=" + unit, "--slice=session.slice",
               "--description=Korvo backend (launcher daemon + stack)", "--setenv=KORVO_LAUNCHER_RUNTIME_DIR=" + b.run,
               "--setenv=KORVO_SESSION_MARK=from the manifest", "--", b.root + "/bin/korvo-log-sink", "run", "--log",
               b.manifest.session_dir + "/launcher-daemon.log", "--budget-root", b.manifest.session_dir, "--"};
  // The daemon's own command follows the sink's "--", so the unit runs the sink and the sink runs
  // the daemon.
  for (const std::string& a : b.daemon_command(0)) run.push_back(a);
  EXPECT_EQ(calls(b.calls_file), (std::vector<Lines>{{"systemctl", "--user", "reset-failed", unit}, run}));
  EXPECT_FALSE(fs::exists(b.run + "/launcher-daemon.pid"));  // the fake unit started nothing
}

// A systemd-run that fails must not fail the start: the runner warns, names the unit that may be
// in the way, and starts the daemon detached.
TEST(BackendStart, FailedSystemdRunFallsBackToTheDetachedStart) {
  Bundle b;
  b.env.set("KORVO_FAKE_SYSTEMD_RUN_STATUS", "1");
  // The detached start is recorded once the log sink has executed the daemon: real time.
  WaitClock clock = WaitClock::system();
  std::string unit = backend_unit_name(b.root);
  log::set_program_name("korvo-remote-runner");
  ::testing::internal::CaptureStderr();
  auto started = runner_start_backend(b.manifest, b.daemon_command(0), {b.env, clock},
                                      EscapeDecision{unit, "runner is inside an app.slice application scope"});
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << started.error().text;
  EXPECT_NE(err.find(fmt::format("korvo-remote-runner: WARNING: systemd-run exited exit status: 1 (another stack may already own unit "
                                 "{} — run korvo-stop.sh first); falling back to setsid\n",
                                 unit)),
            std::string::npos)
      << err;
  // The daemon makes its socket in its own time after the start has returned, so the test polls
  // for it.
  EXPECT_TRUE(eventually([&] { return fs::exists(b.run + "/launcher-protocol.sock"); }));
  auto made = calls(b.calls_file);
  ASSERT_EQ(made.size(), 3u);  // reset-failed, systemd-run, then the log sink of the detached start
  EXPECT_EQ(made[2][0], "korvo-log-sink");
  ASSERT_TRUE(runner_read_daemon_pid(b.manifest, clock));
}

// Follows one detached start through its whole course: sockets, pid file, registry record,
// session, environment and log.
TEST(BackendStart, DetachedStartReadinessAndRecordedDaemon) {
  Bundle b;
  WaitClock clock = WaitClock::system();
  ::testing::internal::CaptureStderr();
  // The 400 makes the daemon hold back its sockets; with 0, as in the tests above, the check below
  // that the control socket is still missing could lose the race.
  auto started = runner_start_backend(b.manifest, b.daemon_command(400), {b.env, clock},
                                      EscapeDecision{std::nullopt, "runner is not inside an application scope"});
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << started.error().text;
  EXPECT_EQ(err, "");  // no warning on this path

  // The sockets appear after a delay; the wait sees both.
  ReadinessContext context{b.env, clock};
  EXPECT_FALSE(fs::exists(b.manifest.control_socket_path));
  ASSERT_TRUE(runner_wait_for_control_socket(b.manifest, b.manifest.control_socket_path, context));
  ASSERT_TRUE(runner_wait_for_control_socket(b.manifest, launcher_protocol_socket_path(b.manifest.control_socket_path),
                                             context));
  ASSERT_TRUE(runner_read_daemon_pid(b.manifest, clock));
  EXPECT_TRUE(calls(b.calls_file).size() == 1 && calls(b.calls_file)[0][0] == "korvo-log-sink");

  auto records = read_process_registry(b.run + "/runner-processes.json");
  // One record and no more: recording a pid again replaces its earlier record.
  ASSERT_TRUE(records && records->size() == 1);
  const ProcessRecord& daemon = records->front();
  // The record names the daemon although the log sink was started first, because the sink executes
  // the daemon in its own place and the pid stays the same.
  EXPECT_EQ(daemon.executable, b.manifest.daemon_binary);
  auto live = manifest::read_live_process_record(static_cast<std::uint32_t>(daemon.pid));
  ASSERT_TRUE(live);
  // Pid and start time together identify a process, since a pid alone can be given out again.
  EXPECT_EQ(daemon.start_time, live->start_time);
  EXPECT_EQ(fmt::format("{}", daemon.pid), std::string(trim_unicode_whitespace(read_text(b.run + "/launcher-daemon.pid"))));

  // It runs in a session of its own, with the session environment, its output in the daemon log.
  EXPECT_EQ(::getsid(daemon.pid), daemon.pid);
  std::string environ = read_text(fmt::format("/proc/{}/environ", daemon.pid));
  // Entries in /proc/<pid>/environ end in a NUL byte. The explicit length 37 is the 36 characters
  // of text plus that NUL; without it the string would stop at the text, and a longer value would
  // match as well.
  EXPECT_NE(environ.find(std::string("KORVO_SESSION_MARK=from the manifest\0", 37)), std::string::npos);
  EXPECT_NE(read_text(b.manifest.session_dir + "/launcher-daemon.log").find("korvo-fake-daemon: pid"), std::string::npos);
  // Ends the daemon, and shows as well that the record still fits the live process, since a
  // mismatch would return false.
  EXPECT_TRUE(signal_recorded_process(daemon, b.root, SIGTERM));
}

TEST(BackendStart, FlatpakModeRecordsAtOnceAndNeverAsksSystemd) {
  Bundle b;
  // The variable is set but empty: its presence alone selects the Flatpak path.
  b.env.set("KORVO_FLATPAK_ID", "");
  WaitClock clock = WaitClock::system();
  // Even a decision for a unit starts the daemon detached.
  auto started = runner_start_backend(b.manifest, b.daemon_command(0), {b.env, clock},
                                      EscapeDecision{backend_unit_name(b.root), "forced by KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE"});
  ASSERT_TRUE(started) << started.error().text;
  auto made = calls(b.calls_file);
  EXPECT_TRUE(std::none_of(made.begin(), made.end(), [](const Lines& l) { return l[0] == "systemctl" || l[0] == "systemd-run"; }));
  // Read straight after the start, with no wait for a socket or pid file in between, so the start
  // itself must have written the record.
  auto records = read_process_registry(b.run + "/runner-processes.json");
  ASSERT_TRUE(records && records->size() == 1);
  EXPECT_EQ(records->front().executable, b.manifest.daemon_binary);

  // The Flatpak wait notices a daemon that is gone, even when its socket file exists.
  ASSERT_TRUE(runner_wait_for_control_socket(b.manifest, b.manifest.control_socket_path, {b.env, clock}));
  // SIGKILL leaves the daemon no chance to remove its socket, so the next wait finds the file in
  // place and has to notice the missing process.
  ASSERT_TRUE(signal_recorded_process(records->front(), b.root, SIGKILL));
  // The kill takes effect a moment after the signal is sent; waiting here keeps the last check
  // from meeting a daemon that still counts as live.
  ASSERT_TRUE(eventually([&] { return !process_record_is_live(records->front()); }));
  EXPECT_EQ(runner_wait_for_control_socket(b.manifest, b.manifest.control_socket_path, {b.env, clock}).error().text,
            "Flatpak Korvo daemon exited during startup");
}

TEST(BackendStart, StartFailures) {
  Bundle b;
  WaitClock clock = WaitClock::system();
  // A PATH on which no setsid is found, so the spawn itself fails.
  ProcessEnv no_setsid(Vars{{"PATH", b.dir / "empty"}});
  EXPECT_EQ(runner_start_backend(b.manifest, b.daemon_command(0), {no_setsid, clock},
                                 EscapeDecision{std::nullopt, "runner is not inside an application scope"})
                .error()
                .text,
            "spawn daemon via setsid: No such file or directory (os error 2)");
  // /bin/true exists and is given by its full path, so the missing file in the message is the
  // helper and not the component.
  EXPECT_EQ(runner_spawn_component("/bin/true", {}, b.manifest, "launcher-shell", {no_setsid, clock}).error().text,
            "spawn launcher-shell: No such file or directory (os error 2)");

  ::testing::internal::CaptureStderr();
  // The remaining start has a working PATH but no sink, and must fail with the sink's own message.
  fs::remove(b.root + "/bin/korvo-log-sink");
  auto no_sink = runner_start_backend(b.manifest, b.daemon_command(0), {b.env, clock},
                                      EscapeDecision{std::nullopt, "runner is inside an app.slice scope but no systemd "
                                                                   "user manager is reachable — the backend stays "
                                                                   "freezable by the shell's app lifecycle"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // nothing started, nothing said
  EXPECT_EQ(no_sink.error().text, "staged korvo-log-sink is missing: " + b.root + "/bin/korvo-log-sink");
}

TEST(Readiness, TimeOutTerminationAndPaths) {
  Bundle b;
  FakeClock fake;
  WaitClock clock = fake.clock();
  // The fake clock makes the full wait quick: 1200 pauses in 120 s are one look every 100 ms.
  auto timed_out = runner_wait_for_control_socket(b.manifest, b.run + "/never.sock", {b.env, clock});
  EXPECT_EQ(timed_out.error().text, "control socket " + b.run + "/never.sock did not appear within 120s");
  EXPECT_EQ(fake.sleeps, 1200);

  std::atomic<bool> raised{true};
  fake.sleeps = 0;
  // With the flag raised beforehand the wait ends without a single pause, so a termination request
  // is not held up by a sleep.
  EXPECT_EQ(runner_wait_for_control_socket(b.manifest, b.run + "/never.sock", {b.env, clock, &raised}).error().text,
            "termination requested while waiting for Korvo startup");
  EXPECT_EQ(fake.sleeps, 0);
  // An expired deadline is tested before the flag.
  WaitClock expired = {[n = 0]() mutable {
                         return std::chrono::steady_clock::time_point{} + (n++ == 0 ? std::chrono::seconds(0)
                                                                                     : std::chrono::seconds(121));
                       },
                       [](std::chrono::milliseconds) {}};
  EXPECT_TRUE(runner_wait_for_control_socket(b.manifest, b.run + "/x.sock", {b.env, expired, &raised})
                  .error()
                  .text.ends_with("did not appear within 120s"));

  // The last component alone is replaced: a bare name gets no directory put in front, and a socket
  // directly under "/" keeps its slash.
  EXPECT_EQ(launcher_protocol_socket_path("/run/user/1000/korvo/launcher-admin.sock"),
            "/run/user/1000/korvo/launcher-protocol.sock");
  EXPECT_EQ(launcher_protocol_socket_path("admin.sock"), "launcher-protocol.sock");
  EXPECT_EQ(launcher_protocol_socket_path("/admin.sock"), "/launcher-protocol.sock");
}

// Two ways of waiting: on a watch of the directory, which wakes the waiter when something appears,
// and by timed pauses where there is no watch.
TEST(Readiness, AWatchedDirectoryEndsTheWaitWhenTheSocketAppears) {
  Bundle b;
  // Atomic because the waiting thread counts and the binder thread reads.
  std::atomic<int> waits{0};
  WaitClock watching = WaitClock::system();
  watching.sleep = [](std::chrono::milliseconds) { ADD_FAILURE() << "slept instead of watching the directory"; };
  watching.wait_readable = [&](int fd, std::chrono::milliseconds d) {
    // Counted before the wait begins, which lets the binder thread create the file once the waiter
    // has come this far.
    ++waits;
    WaitClock::system().wait_readable(fd, d);
  };
  std::thread binder([&] {
    while (waits == 0) std::this_thread::yield();  // the waiter has looked once and waits now
    // A plain empty file is enough, since this wait looks for the path and does not connect to it.
    write_text(b.run + "/late.sock", "");
  });
  auto ready = runner_wait_for_control_socket(b.manifest, b.run + "/late.sock", {b.env, watching});
  binder.join();
  EXPECT_TRUE(ready) << ready.error().text;
  // A directory that cannot be watched falls back to the clock's pause, a wait on no descriptor.
  FakeClock fake;
  WaitClock fallback = fake.clock();
  // Each wait is passed on to the fake clock's pause. Without that its time would stand still and
  // the deadline would not come.
  fallback.wait_readable = [&](int fd, std::chrono::milliseconds d) {
    EXPECT_EQ(fd, -1) << "waited on a watch that does not exist";
    fake.clock().sleep(d);
  };
  EXPECT_FALSE(runner_wait_for_control_socket(b.manifest, b.dir / "missing/x.sock", {b.env, fallback}));
  // The same count as for polling an existing directory, so the fallback keeps the pace of 100 ms
  // and the bound of 120 s.
  EXPECT_EQ(fake.sleeps, 1200);
}

// Separates failures reported at once, a missing or malformed pid file, from the one that is
// retried, a pid whose program is not yet the bundle's.
TEST(Readiness, DaemonPidFileAndRecordRetries) {
  Bundle b;
  FakeClock fake;
  WaitClock clock = fake.clock();
  const std::string pid_file = b.run + "/launcher-daemon.pid";
  EXPECT_EQ(runner_read_daemon_pid(b.manifest, clock).error().text,
            "read daemon pid file " + pid_file + ": No such file or directory (os error 2)");
  // The values are a sign, no digits at all, and 4294967296, which is one more than a 32-bit pid
  // can hold.
  for (const auto& [text, reason] : std::vector<std::pair<std::string, std::string>>{
           {"-1", "invalid digit found in string"}, {"", "cannot parse integer from empty string"},
           {"4294967296", "number too large to fit in target type"}}) {
    write_text(pid_file, text);
    EXPECT_EQ(runner_read_daemon_pid(b.manifest, clock).error().text,
              "parse daemon pid file " + pid_file + ": " + reason);
  }
  // A process that never becomes the bundle's program: the last refusal after two seconds.
  ChildProcess outsider = start({"/bin/sleep", "30"});
  // The blank and the newline around the number are accepted.
  write_text(pid_file, fmt::format(" {}\n", outsider.pid()));
  auto refused = runner_read_daemon_pid(b.manifest, clock);
  EXPECT_TRUE(refused.error().text.starts_with(fmt::format("refusing to record pid {}: executable", outsider.pid())));
  // 100 pauses of 20 ms make the two seconds. The counter was not reset since the failures above,
  // so those did not pause at all.
  EXPECT_EQ(fake.sleeps, 100);

  // The same started by the runner itself: the first retries sooner (1, 2, 4, 8, 16 ms, then
  // every 20 ms), since a process just started is its program within a millisecond or two; the
  // refusal after the same two seconds.
  fake.sleeps = 0;
  const auto before = fake.t;
  auto unrecorded = runner_spawn_recorded(b.manifest, {.argv = {"/bin/sleep", "30"}}, "spawn outsider", clock);
  ASSERT_FALSE(unrecorded);
  EXPECT_TRUE(unrecorded.error().text.starts_with("refusing to record pid ")) << unrecorded.error().text;
  EXPECT_EQ(fake.sleeps, 5 + 99);
  // The early pauses add up to 31 ms. After 98 more of 20 ms the clock stands at 1991 ms, still
  // short of two seconds, so a 99th follows and the wait ends at 2011 ms.
  EXPECT_EQ(fake.t - before, std::chrono::milliseconds(1 + 2 + 4 + 8 + 16 + 99 * 20));

  // A control socket path of "/" has no parent directory in which a pid file could lie.
  LaunchManifest rootless = b.manifest;
  rootless.control_socket_path = "/";
  EXPECT_EQ(runner_read_daemon_pid(rootless, clock).error().text, "control socket has no runtime directory");
}

// A component goes the same way as the daemon: through the log sink, into a session of its own and
// into the registry.
TEST(Components, DetachedThroughTheLogSinkAndRecorded) {
  Bundle b;
  // The program is staged inside the bundle root because a record is refused for an executable
  // outside it.
  std::string program = stage_program(b.root, "/bin/sleep", "korvo-launcher-shell");
  WaitClock clock = WaitClock::system();
  ASSERT_TRUE(runner_spawn_component(program, {"30"}, b.manifest, "launcher-shell", {b.env, clock}));
  auto records = read_process_registry(b.run + "/runner-processes.json");
  ASSERT_TRUE(records && records->size() == 1);
  EXPECT_EQ(records->front().executable, program);
  EXPECT_EQ(::getsid(records->front().pid), records->front().pid);
  // The component's name becomes the log's file name, and the budget root falls back to the
  // session directory.
  EXPECT_EQ(calls(b.calls_file),
            (std::vector<Lines>{{"korvo-log-sink", "run", "--log", b.manifest.session_dir + "/launcher-shell.log",
                                 "--budget-root", b.manifest.session_dir, "--", program, "30"}}));

  LaunchManifest m = b.manifest;
  EXPECT_TRUE(runner_mobile_desktop_hint_args(m).empty());
  m.env = {{"KORVO_WINDOW_DESKTOP_FILE_HINT", "/h.desktop"}};
  EXPECT_EQ(runner_mobile_desktop_hint_args(m), (Lines{"--desktop_file_hint=/h.desktop"}));
  // The staged desktop entry takes precedence over the given hint, but not until its file exists.
  m.env.push_back({"KORVO_UT_APPLICATIONS_DIR", b.dir / "apps"});
  EXPECT_EQ(runner_mobile_desktop_hint_args(m), (Lines{"--desktop_file_hint=/h.desktop"}));  // no staged entry yet
  write_text(b.dir / "apps/korvo-launcher.desktop", "[Desktop Entry]\n");
  EXPECT_EQ(runner_mobile_desktop_hint_args(m), (Lines{"--desktop_file_hint=" + (b.dir / "apps/korvo-launcher.desktop")}));
}

// A start waits for the registry lock before anything is started, and gives up after its
// deadline with nothing started; a started process whose record keeps failing is ended, not left
// running where no stop would find it.
TEST(Components, AStartWaitsForTheRegistryLockAndEndsWhatItCannotRecord) {
  Bundle b;
  std::string program = stage_program(b.root, "/bin/sleep", "korvo-launcher-shell");
  FakeClock fake;
  WaitClock clock = fake.clock();
  const std::string lock_path = b.run + "/runner-processes.json.lock";
  {
    // An flock belongs to the open file description, so a second open of the lock file conflicts
    // even within one process. That lets the test play the other runner; the descriptor closes at
    // the end of the block and frees the lock for the second part.
    UniqueFd other_runner(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    ASSERT_EQ(::flock(other_runner.get(), LOCK_EX), 0);
    auto waited = runner_spawn_component(program, {"30"}, b.manifest, "launcher-shell", {b.env, clock});
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error().kind, ErrorKind::TimedOut);
    EXPECT_EQ(waited.error().text,
              "process registry " + lock_path + " is still locked by another runner after 10s");
    // 10 s in steps of 20 ms are 500 pauses.
    EXPECT_EQ(fake.sleeps, 500);
    EXPECT_EQ(calls(b.calls_file), std::vector<Lines>{});  // nothing was started
  }

  // A program from outside the bundle can never be recorded as the bundle's own.
  std::string outside = stage_program(b.dir / "elsewhere", "/bin/sleep", "sleeper");
  // From here a real process is started, and it needs some real time to execute its program while
  // the fake clock runs through the retries.
  fake.real_sleep = std::chrono::milliseconds(1);
  auto refused = runner_spawn_component(outside, {"30"}, b.manifest, "launcher-shell", {b.env, clock});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().text.starts_with("refusing to record pid ")) << refused.error().text;
  // Looks at the executable link of each process, since the refused start returns no pid to check.
  // Processes come and go meanwhile and some links are unreadable; the error code form then yields
  // an empty path, which differs from the program, instead of throwing.
  for (const auto& entry : fs::directory_iterator("/proc")) {  // what was started is gone again
    std::error_code ec;
    EXPECT_NE(fs::read_symlink(entry.path() / "exe", ec), fs::path(outside)) << entry.path();
  }
  EXPECT_EQ(read_process_registry(b.run + "/runner-processes.json").value_or(std::vector<ProcessRecord>{}),
            std::vector<ProcessRecord>{});
}

// First the argument lists for the launcher's commands, then the runner that executes one and
// captures what it prints.
TEST(LauncherCli, CommandLinesAndTheCapturingRunner) {
  LaunchManifest m;
  m.launcher_cli_binary = "/b/bin/korvo";
  // Without an apk there is nothing to install, and no command is built.
  EXPECT_EQ(launcher_cli_install_command(m), std::nullopt);
  m.apk_path = "/b/app.apk";
  EXPECT_EQ(launcher_cli_install_command(m), (Lines{"/b/bin/korvo", "install", "/b/app.apk"}));
  EXPECT_EQ(launcher_cli_shutdown_command(m), (Lines{"/b/bin/korvo", "shutdown"}));
  manifest::ExtensionInstall ext{.id = "com.x", .bundle_path = "/b/x.kext", .live_enabled = false};
  EXPECT_EQ(launcher_cli_extensions_install_command(m, ext),
            (Lines{"/b/bin/korvo", "extensions", "install", "/b/x.kext", "--no-live", "--wait", "--allow-unsigned"}));
  ext.live_enabled = true;
  // Index 4 follows the binary, "extensions", "install" and the bundle path, the place where
  // "--no-live" stood before.
  EXPECT_EQ(launcher_cli_extensions_install_command(m, ext)[4], "--live");
  EXPECT_EQ(launcher_cli_extensions_uninstall_command(m, ext), (Lines{"/b/bin/korvo", "extensions", "uninstall", "com.x"}));

  TempDir dir;
  std::string cli = dir / "korvo";
  // The script reports what it was given. "got-input" appears if a line can be read from standard
  // input, and ${DISPLAY-none} prints "none" for an unset variable but nothing for an empty one.
  write_script(cli, "#!/bin/sh\nread line && echo got-input\necho \"out $1 $MARK ${DISPLAY-none}\"\necho err >&2\nexit 3\n");
  ProcessEnv env(Vars{{"PATH", "/usr/bin:/bin"}, {"DISPLAY", ":0"}});
  const auto bound = std::chrono::seconds(30);
  // DISPLAY is in the runner's environment, and KORVO_NATIVE_WAYLAND comes with the extra
  // variables; the output below shows that the command then runs without DISPLAY.
  auto out = runner_run_launcher_cli({cli, "install"}, {{"KORVO_NATIVE_WAYLAND", "1"}, {"MARK", "m"}}, env, bound);
  ASSERT_TRUE(out) << out.error().text;
  // An exit status of 3 is still a successful run here, with status and both streams handed back.
  // The error below comes from a program that could not be started.
  EXPECT_EQ(wait_status_text(out->wait_status), "exit status: 3");
  EXPECT_EQ(out->out, "out install m none\n");
  EXPECT_EQ(out->err, "err\n");
  EXPECT_EQ(runner_run_launcher_cli({dir / "missing"}, {}, env, bound).error().text,
            "spawn " + (dir / "missing") + ": No such file or directory (os error 2)");

  // The checked form turns the same exit status into an error that carries the command's stderr;
  // on success it gives back stdout alone.
  auto checked = runner_run_command_checked({cli, "x"}, {}, env, bound);
  EXPECT_EQ(checked.error().text, cli + " exited exit status: 3: err\n");
  EXPECT_EQ(runner_run_command_checked({"/bin/echo", "fine"}, {}, env, bound), "fine\n");
}

}  // namespace
}  // namespace korvo::runner
