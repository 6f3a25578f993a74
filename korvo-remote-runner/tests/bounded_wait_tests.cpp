// Every wait of the runner against a daemon or a program that never answers: each ends within its
// bound with an error (or warning) naming what it waited for, and at once when a termination
// request is raised while it waits. The bounds are shortened through the environment, as the
// built runner's are.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include <fmt/format.h>

#include "backend/backend_start.hpp"
#include "backend/daemon_client.hpp"
#include "backend/stack_stop.hpp"
#include "backend/systemd_unit.hpp"
#include "extension_reconcile/provisioning.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/termination.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "lomiri_hygiene/rotation_lock.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;
namespace p = protocol;
using korvo::testing::DaemonSocket;
using korvo::testing::TestDaemon;
namespace reply = korvo::testing::reply;
using Clock = std::chrono::steady_clock;

// Far above every shortened bound on a loaded machine and far below the real ones (minutes): a
// wait that ignored its bound, or the request, fails here instead of hanging the test.
constexpr auto kLate = std::chrono::seconds(15);

const Vars kShortBounds = {{"KORVO_TEST_REPLY_TIMEOUT_MS", "300"},
                           {"KORVO_TEST_WORK_TIMEOUT_MS", "400"},
                           {"KORVO_TEST_PROGRESS_TIMEOUT_MS", "500"}};

// A daemon, a bundle korvo that hangs in the verbs it is told to, and the fake tools first on PATH.
struct Hung {
  TempDir dir;
  std::unique_ptr<TestDaemon> daemon = std::move(*TestDaemon::start(dir / "run"));
  std::string calls_file = dir / "calls";
  std::string state = dir / "state";
  manifest::LaunchManifest m =
      manifest_around_daemon(dir, *daemon, "case \" $KORVO_FAKE_KORVO_HANG \" in *\" $1 \"*) exec sleep 30 ;; esac\n");

  std::optional<korvo::testing::FullListener> full;  // in place of one of the daemon's sockets

  Hung() { fs::create_directories(state); }
  std::string admin() const { return daemon->socket_path(DaemonSocket::Admin); }
  bool called(std::string_view program) const {
    auto made = calls(calls_file);
    return std::any_of(made.begin(), made.end(), [&](const Lines& l) { return l[0] == program; });
  }
  ProcessEnv env(const Vars& extra) const {
    Vars vars = {{"PATH", kFakes + ":/usr/bin:/bin"}, {"KORVO_FAKE_CALLS", calls_file}, {"HOME", dir.str()}};
    vars.insert(vars.end(), extra.begin(), extra.end());
    return ProcessEnv(vars);
  }
};

std::vector<ProcessRecord> records_of_bundle(const RunnerBundle& b) {
  return read_process_registry(b.root + "/run/runner-processes.json").value_or(std::vector<ProcessRecord>{});
}

template <class T>
Status status_of(const Result<T>& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

// The text a wait ended with: its error (or "" on success) and what it wrote on standard error.
std::string outcome(const Status& status, const std::string& err) {
  return (status ? std::string("ok") : status.error().text) + (err.empty() ? "" : " | " + err);
}

struct WaitCase {
  std::string name;
  Vars hang;  // what makes the wait hang (fake settings)
  std::function<void(Hung&)> script;
  std::function<bool(const Hung&)> waiting;  // true once the wait has begun
  std::function<Status(Hung&, const ProcessEnv&)> wait;
  std::string timed_out, terminated;  // outcome texts; {admin}, {bootstrap}, {korvo} filled in
};

std::string filled(std::string text, const Hung& h) {
  for (auto [key, value] : {std::pair{"{admin}", h.admin()}, std::pair{"{bootstrap}", h.m.control_socket_path},
                            std::pair{"{korvo}", h.m.launcher_cli_binary}}) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, std::string_view(key).size(), value);
  }
  return text;
}

std::vector<WaitCase> wait_cases() {
  auto silent = [](std::string variant) {
    return [variant](Hung& h) {
      h.daemon->script(variant.empty() ? DaemonSocket::Bootstrap : DaemonSocket::Admin, variant, reply::Silence{});
    };
  };
  auto asked = [](const Hung& h) { return !h.daemon->requests().empty(); };
  // A daemon whose queue is full: nothing shows that the connect has begun, and nothing needs to,
  // since a request raised before it ends it as well.
  auto full = [](bool admin) { return [admin](Hung& h) { h.full.emplace(admin ? h.admin() : h.m.control_socket_path); }; };
  auto at_once = [](const Hung&) { return true; };
  auto ran = [](std::string program) { return [program](const Hung& h) { return h.called(program); }; };
  const std::string late = "launcher daemon socket {admin}: the daemon did not answer within ";
  const std::string warn = "korvo-remote-runner: WARNING: ";
  const std::string plain_extension = "com.x";
  return {
      {"bootstrap", {}, silent(""), asked,
       [](Hung& h, const ProcessEnv& e) { return status_of(runner_bootstrap_exchange(h.m.control_socket_path, runner_bounds(e))); },
       "launcher daemon socket {bootstrap}: the daemon did not answer within 300 ms", "termination requested"},
      {"bootstrap queue full", {}, full(false), at_once,
       [](Hung& h, const ProcessEnv& e) { return status_of(runner_bootstrap_exchange(h.m.control_socket_path, runner_bounds(e))); },
       "launcher daemon socket {bootstrap}: the daemon did not answer within 300 ms", "termination requested"},
      {"admin queue full", {}, full(true), at_once,
       [](Hung& h, const ProcessEnv& e) { return status_of(runner_admin_list_installed_apps(h.admin(), runner_bounds(e))); },
       late + "300 ms", "termination requested"},
      {"installed apps", {}, silent("ListInstalledApps"), asked,
       [](Hung& h, const ProcessEnv& e) { return status_of(runner_admin_list_installed_apps(h.admin(), runner_bounds(e))); },
       late + "300 ms", "termination requested"},
      {"launch", {}, silent("LaunchApp"), asked,
       [](Hung& h, const ProcessEnv& e) {
         return status_of(runner_admin_launch_app(h.admin(), "com.x", std::nullopt, false, runner_bounds(e)));
       },
       late + "400 ms", "termination requested"},
      {"install", {}, silent("InstallApp"), asked,
       [](Hung& h, const ProcessEnv& e) { return status_of(runner_admin_install_app(h.admin(), "/b/x.apk", runner_bounds(e))); },
       late + "400 ms", "termination requested"},
      // The daemon's own time-out of 200 ms, and a query's bound beyond it.
      {"first frame", {}, silent("WaitForFirstFrame"), asked,
       [](Hung& h, const ProcessEnv& e) { return runner_admin_wait_for_first_frame(h.admin(), "display-1", 200, runner_bounds(e)); },
       late + "500 ms", "termination requested"},
      // No progress for the client's 500 ms and the 300 ms of its report.
      {"extension install", {{"KORVO_FAKE_KORVO_HANG", "extensions"}}, nullptr, ran("korvo"),
       [plain_extension](Hung& h, const ProcessEnv& e) {
         h.m.extension_install = manifest::ExtensionInstall{.id = plain_extension, .bundle_path = "/b/x.kext"};
         return runner_provision_packages(h.m, {e, WaitClock::system()});
       },
       "extension install of com.x stalled: no progress from the daemon within 800 ms before the daemon reported any "
       "step; {korvo} was ended",
       "termination requested while waiting for {korvo}"},
      // The stop goes on past a shutdown that hangs; a requested termination ends that wait
      // silently.
      {"stop's shutdown", {{"KORVO_FAKE_KORVO_HANG", "shutdown"}, {"KORVO_RUNNER_NO_SYSTEMD_ESCAPE", "1"}}, nullptr,
       ran("korvo"),
       [](Hung& h, const ProcessEnv& e) {
         FakeClock fake;
         WaitClock clock = fake.clock();
         return runner_stop_stack(h.m, {e, clock});
       },
       "ok | " + warn + "{korvo} shutdown did not end within 300 ms and was ended\n", "ok"},
      {"systemctl", {{"KORVO_FAKE_HANG", "systemctl"}}, nullptr, ran("systemctl"),
       [](Hung&, const ProcessEnv& e) {
         return systemd_user_manager_reachable(e) ? Status{} : fail("unreachable");
       },
       "unreachable | " + warn + "systemctl did not end within 300 ms and was ended\n", "unreachable"},
      {"gsettings", {{"KORVO_FAKE_HANG", "gsettings"}}, nullptr, ran("gsettings"),
       [](Hung& h, const ProcessEnv& e) {
         lomiri_engage_rotation_lock(h.state, {{"KORVO_PANEL_NATURAL_ORIENTATION", ""}}, e);
         return Status{};
       },
       "ok | " + warn + "cannot read com.lomiri.touch.system rotation-lock; shell rotation stays unlocked (physically "
                        "rotating the device will distort the presented content)\n",
       "ok | " + warn + "cannot read com.lomiri.touch.system rotation-lock; shell rotation stays unlocked (physically "
                        "rotating the device will distort the presented content)\n"},
      {"a tool for its output", {}, nullptr, ran("korvo"),
       [](Hung& h, const ProcessEnv& e) {
         return status_of(runner_run_command_checked({h.m.launcher_cli_binary, "hang"}, {{"KORVO_FAKE_KORVO_HANG", "hang"}},
                                                     e, runner_bounds(e).query));
       },
       "{korvo} did not end within 300 ms and was ended", "termination requested while waiting for {korvo}"},
  };
}

// Each wait with the bounds shortened ends in about its bound; the same wait with the real
// bounds ends as soon as the termination request is raised while it waits.
TEST(BoundedWaits, EachEndsWithinItsBoundOrAtOnceOnTermination) {
  for (const WaitCase& c : wait_cases()) {
    for (bool terminate : {false, true}) {
      SCOPED_TRACE(fmt::format("{} ({})", c.name, terminate ? "terminated" : "bound"));
      Hung h;
      if (c.script) c.script(h);
      Vars vars = c.hang;
      if (!terminate) vars.insert(vars.end(), kShortBounds.begin(), kShortBounds.end());
      const ProcessEnv env = h.env(vars);
      TerminationRequest request;
      watch_termination_request(&request);
      std::future<void> raiser = std::async(std::launch::async, [&] {
        if (!terminate) return;
        EXPECT_TRUE(eventually([&] { return c.waiting(h); }));
        request.raise();
      });
      ::testing::internal::CaptureStderr();
      const auto started = Clock::now();
      Status status = c.wait(h, env);
      const auto took = Clock::now() - started;
      std::string err = ::testing::internal::GetCapturedStderr();
      raiser.get();
      watch_termination_request(nullptr);
      EXPECT_EQ(outcome(status, err), filled(terminate ? c.terminated : c.timed_out, h));
      EXPECT_LT(took, kLate);
      if (!terminate) {
        EXPECT_TRUE(c.waiting(h)) << "the wait never began";
      }
    }
  }
}

// The extension install is bounded by progress, not by its length: a client that takes well over
// the quiet limit is left to finish while the daemon keeps reporting the install's steps.
TEST(BoundedWaits, AnInstallThatReportsProgressIsNotCutShort) {
  Hung h;
  write_script(h.dir / "korvo", "#!/bin/sh\n\"$(dirname \"$0\")/record-call\" korvo \"$@\"\nsleep 2\n");
  h.m.extension_install = manifest::ExtensionInstall{.id = "com.x", .bundle_path = "/b/x.kext"};
  const ProcessEnv env = h.env(kShortBounds);  // the runner's quiet limit: 800 ms
  std::atomic<bool> done{false};
  std::future<void> reporter = std::async(std::launch::async, [&] {
    ASSERT_TRUE(h.daemon->wait_for_subscribers(1));
    std::uint8_t percent = 0;
    while (!done.load()) {
      h.daemon->push(p::notification::ExtensionInstallProgress{std::nullopt, "com.x",
                                                               p::ExtensionInstallPhase::InstallingArtifacts,
                                                               percent++, std::nullopt});
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  ::testing::internal::CaptureStderr();
  Status installed = runner_provision_packages(h.m, {env, WaitClock::system()});
  std::string err = ::testing::internal::GetCapturedStderr();
  done = true;
  reporter.get();
  EXPECT_EQ(outcome(installed, err), "ok | korvo-remote-runner: installed extension com.x\n");

  // The last step reported is named when the reports stop.
  write_script(h.dir / "korvo", "#!/bin/sh\nexec sleep 30\n");
  std::future<void> once = std::async(std::launch::async, [&] {
    ASSERT_TRUE(h.daemon->wait_for_subscribers(1));
    h.daemon->push(p::notification::ExtensionInstallProgress{std::nullopt, "com.x", p::ExtensionInstallPhase::RunningSetup,
                                                             70, std::nullopt});
  });
  Status stalled = runner_provision_packages(h.m, {env, WaitClock::system()});
  once.get();
  EXPECT_EQ(stalled ? "ok" : stalled.error().text,
            "extension install of com.x stalled: no progress from the daemon within 800 ms in step running_setup (70%) "
            "of com.x; " + h.m.launcher_cli_binary + " was ended");
}

// systemd-run that hangs is ended at its bound and the backend starts detached; a termination
// request while it waits ends the start instead of starting a second way.
TEST(BoundedWaits, AHungSystemdRunFallsBackOrEndsOnTermination) {
  for (bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "terminated" : "bound");
    Bundle b;
    b.env.set("KORVO_FAKE_HANG", "systemd-run");
    if (!terminate) b.env.set("KORVO_TEST_REPLY_TIMEOUT_MS", "300");
    log::set_program_name("korvo-remote-runner");
    TerminationRequest request;
    watch_termination_request(&request);
    std::future<void> raiser = std::async(std::launch::async, [&] {
      if (!terminate) return;
      EXPECT_TRUE(eventually([&] {
        auto made = calls(b.calls_file);
        return std::any_of(made.begin(), made.end(), [](const Lines& l) { return l[0] == "systemd-run"; });
      }));
      request.raise();
    });
    const std::string unit = backend_unit_name(b.root);
    ::testing::internal::CaptureStderr();
    const auto started = Clock::now();
    auto backend = runner_start_backend(b.manifest, b.daemon_command(0), {b.env, WaitClock::system()},
                                        EscapeDecision{unit, "forced by KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE"});
    const auto took = Clock::now() - started;
    std::string err = ::testing::internal::GetCapturedStderr();
    raiser.get();
    watch_termination_request(nullptr);
    EXPECT_LT(took, kLate);
    const std::string intro = fmt::format(
        "korvo-remote-runner: starting backend as user unit {} (forced by KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE)\n", unit);
    if (terminate) {
      EXPECT_EQ(outcome(backend, err), "termination requested while starting the backend as a user unit | " + intro);
      continue;
    }
    EXPECT_EQ(outcome(backend, err),
              "ok | " + intro +
                  "korvo-remote-runner: WARNING: systemd-run did not end within 300 ms and was ended; falling back to "
                  "setsid\n");
    ASSERT_TRUE(eventually([&] { return fs::exists(b.run + "/launcher-daemon.pid"); }));
    ASSERT_TRUE(runner_read_daemon_pid(b.manifest, WaitClock::system()));  // recorded, so the bundle ends it
  }
}

// A pid file that is a link to /dev/zero or a FIFO is refused unread: in a process of its own,
// within the bound, holding little more memory than before.
TEST(DaemonPidFile, ADeviceOrAFifoIsRefusedUnread) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string error;  // after "read daemon pid file {path}: "
  };
  const Case cases[] = {
      {"/dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, "{path} is not a regular file"},
      {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "{path} is not a regular file"},
      {"too long", [](const std::string& path) { write_text(path, std::string(8192, ' ') + "42"); },
       "{path} is larger than 4096 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bundle b;
    const std::string pid_file = b.run + "/launcher-daemon.pid";
    c.make(pid_file);
    std::string expected = "read daemon pid file " + pid_file + ": " + c.error;
    expected.replace(expected.find("{path}"), 6, pid_file);
    long rss_kib = 0;
    {
      std::ifstream statm("/proc/self/statm");
      long size = 0, resident = 0;
      statm >> size >> resident;
      rss_kib = resident * (::sysconf(_SC_PAGESIZE) / 1024);
    }
    pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
      auto read = runner_read_daemon_pid(b.manifest, WaitClock::system());
      ::_exit(!read && read.error().text == expected ? 0 : 1);
    }
    auto status = ChildProcess(reader, korvo::testing::wait_end(kLate)).wait();
    ASSERT_TRUE(status) << status.error().text;  // a reader blocked on the FIFO fails here
    EXPECT_EQ(wait_status_text(*status), "exit status: 0");
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss - rss_kib, 64 * 1024) << "KiB beyond the test's own";
  }
}

// The built runner outside Flatpak mode: SIGTERM or SIGINT while it waits on a daemon that never
// binds, or on a client that never ends, ends the wait at once, stops what the start started,
// and then ends the runner by that signal, as an uncaught one would.
TEST(BoundedWaits, TheBuiltRunnerEndsItsWaitAndThenItselfBySigtermOrSigintOutsideFlatpak) {
  struct Case {
    std::string name;
    std::string daemon_args;
    ArgList args;
    int signal;
    std::function<bool(const RunnerBundle&)> waiting;
    std::string status;
    std::string manifest_env = "";  // pairs for the manifest's env, each with a leading ", "
    Vars vars = {};                 // for the runner
  };
  auto daemon_pid = [](const RunnerBundle& b) { return fs::exists(b.root + "/run/launcher-daemon.pid"); };
  auto launching = [](const RunnerBundle& b) {
    auto all = calls(b.calls);
    return std::find(all.begin(), all.end(), Lines{"korvo", "launch", "com.example.game"}) != all.end();
  };
  const Case cases[] = {
      {"daemon sockets", R"(, "--socket-delay-ms", "600000")", {}, SIGTERM, daemon_pid, "signal: 15 (SIGTERM)"},
      {"the client's launch", "", {"--desktop", "--launch-package", "com.example.game"}, SIGINT, launching,
       "signal: 2 (SIGINT)"},
      // The request ends the settings tool and the start with it, before the daemon is started.
      {"the settings tool", "", {}, SIGTERM,
       [](const RunnerBundle& b) {
         auto all = calls(b.calls);
         return std::any_of(all.begin(), all.end(), [](const Lines& l) { return l[0] == "gsettings"; });
       },
       "signal: 15 (SIGTERM)", R"(, ["KORVO_PANEL_NATURAL_ORIENTATION", "portrait"])", {{"KORVO_FAKE_HANG", "gsettings"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunnerBundle b(c.daemon_args, c.manifest_env);
    b.stage_component("korvo-launcher-shell");
    b.stage_component("korvo-launcher-apps-ui");
    write_script(b.root + "/bin/korvo", "#!/bin/sh\n\"$(dirname \"$0\")/record-call\" korvo \"$@\"\n"
                                        "[ \"$1\" != launch ] || exec sleep 30\n");
    const std::string err = b.dir / "stderr";
    ArgList args = {"--manifest", b.manifest};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto runner = b.start_runner(args, err, c.vars);
    ASSERT_TRUE(runner) << runner.error().text;
    ASSERT_TRUE(eventually([&] { return c.waiting(b); })) << read_text(err);
    const auto signalled = Clock::now();
    ASSERT_EQ(::kill(runner->pid(), c.signal), 0);
    auto status = runner->wait();
    ASSERT_TRUE(status) << status.error().text;
    EXPECT_LT(Clock::now() - signalled, kLate);
    EXPECT_EQ(wait_status_text(*status), c.status) << read_text(err);
    EXPECT_EQ(read_text(err).find("termination requested"), std::string::npos) << read_text(err);
    if (!c.manifest_env.empty()) {
      auto all = calls(b.calls);
      EXPECT_FALSE(std::any_of(all.begin(), all.end(), [](const Lines& l) { return l[0] == "korvo-log-sink"; }))
          << "the daemon was started";
    }
    // What the start had started is stopped before the runner ends.
    EXPECT_TRUE(eventually([&] { return processes_within(b.root).empty(); })) << read_text(err);
    EXPECT_TRUE(records_of_bundle(b).empty());
  }
}

// The runner's own state and entry files with a FIFO or a link to /dev/null in their place: each
// is refused with its step's warning naming it and left as it is, and the rotation key is never
// set over a value that could not come back; on a start and on a stop, whether the run ends by
// itself or by SIGTERM at its next wait. A FIFO opened for writing held the runner for good.
TEST(BoundedWaits, TheBuiltRunnerOpensNoStateFileThatIsNoRegularFile) {
  struct Kind {
    std::string name;
    std::function<void(const std::string&)> make;
    fs::file_type type;
  };
  const Kind kinds[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, fs::file_type::fifo},
      {"link to /dev/null", [](const std::string& path) { fs::create_symlink("/dev/null", path); }, fs::file_type::symlink},
  };
  for (const Kind& kind : kinds) {
    for (bool signalled : {false, true}) {
      TempDir home;
      const std::string lock = home / "rotation-lock.prev", apps = home / "applications";
      const std::string entry = apps + "/korvo-window.desktop";
      fs::create_directories(apps);
      kind.make(lock);
      kind.make(entry);
      // Signalled, a start is held at the daemon's sockets and a stop at the client's shutdown.
      RunnerBundle b(fmt::format(R"(, "--window-binary", "/opt/korvo/bin/korvo-window"{})",
                                 signalled ? R"(, "--socket-delay-ms", "600000")" : ""),
                     fmt::format(R"(, ["HOME", "{}"], ["KORVO_PANEL_NATURAL_ORIENTATION", "0"], )"
                                 R"(["KORVO_UT_APPLICATIONS_DIR", "{}"])",
                                 home.str(), apps));
      struct Run {
        std::string name;
        ArgList args;
        std::vector<std::string> warnings;
        std::function<bool()> waiting;  // where the signal is sent
        std::vector<Lines> gsettings;
      };
      const Lines get = {"gsettings", "get", "com.lomiri.touch.system", "rotation-lock"};
      const Run runs[] = {
          {"start",
           {"--no-app"},
           {"korvo-remote-runner: WARNING: cannot park rotation-lock state: " + lock + " is not a regular file\n",
            "korvo-remote-runner: WARNING: could not stage window desktop hint entry: " + entry +
                " is not a regular file\n"},
           [&] { return fs::exists(b.root + "/run/launcher-daemon.pid"); },
           {get}},
          {"stop",
           {"--stop"},
           {"korvo-remote-runner: WARNING: cannot read the parked rotation-lock state: " + lock +
            " is not a regular file\n"},
           [&] {
             auto all = calls(b.calls);
             return std::find(all.begin(), all.end(), Lines{"korvo", "shutdown"}) != all.end();
           },
           {}},
      };
      for (const Run& run : runs) {
        SCOPED_TRACE(fmt::format("{}, {}{}", kind.name, run.name, signalled ? ", SIGTERM" : ""));
        if (signalled && run.name == "stop") {
          write_script(b.root + "/bin/korvo", "#!/bin/sh\n\"$(dirname \"$0\")/record-call\" korvo \"$@\"\n"
                                              "[ \"$1\" != shutdown ] || exec sleep 30\n");
        }
        fs::remove(b.calls);
        const std::string err = b.dir / "stderr";
        ArgList args = {"--manifest", b.manifest};
        args.insert(args.end(), run.args.begin(), run.args.end());
        auto runner = b.start_runner(args, err);
        ASSERT_TRUE(runner) << runner.error().text;
        auto warned = [&] {
          const std::string text = read_text(err);
          return std::all_of(run.warnings.begin(), run.warnings.end(),
                             [&](const std::string& w) { return text.find(w) != std::string::npos; });
        };
        if (signalled) {
          ASSERT_TRUE(eventually([&] { return warned() && run.waiting(); })) << read_text(err);
          ASSERT_EQ(::kill(runner->pid(), SIGTERM), 0);
        }
        const auto since = Clock::now();
        auto status = runner->wait();
        ASSERT_TRUE(status) << status.error().text << "\n" << read_text(err);
        EXPECT_LT(Clock::now() - since, kLate);
        EXPECT_EQ(wait_status_text(*status), signalled ? "signal: 15 (SIGTERM)" : "exit status: 0") << read_text(err);
        EXPECT_TRUE(warned()) << read_text(err);
        std::vector<Lines> gsettings;
        for (const Lines& call : calls(b.calls)) {
          if (call[0] == "gsettings") gsettings.push_back(call);
        }
        EXPECT_EQ(gsettings, run.gsettings);  // the key never set
        for (const std::string& path : {lock, entry}) {
          EXPECT_EQ(fs::symlink_status(path).type(), kind.type) << path;
          if (kind.type == fs::file_type::symlink) {
            EXPECT_EQ(fs::read_symlink(path), "/dev/null");
          }
        }
        // A start ended at the sockets stops what it started.
        if (signalled && run.name == "start") {
          EXPECT_TRUE(eventually([&] { return processes_within(b.root).empty(); }));
          EXPECT_TRUE(records_of_bundle(b).empty());
        }
      }
    }
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A socket in the runtime directory whose listen queue is full belongs to a live daemon, only
// busy: a fresh start gives the look about a second, keeps the socket and says whose it is, where
// it used to wait for a connection for good.
TEST(BoundedWaits, TheBuiltRunnerTakesAFullListenQueueForALiveDaemon) {
  RunnerBundle b;
  fs::create_directories(b.root + "/run");
  korvo::testing::FullListener full(b.root + "/run/launcher-admin.sock");
  ASSERT_TRUE(full.full());
  const auto started = Clock::now();
  auto out = b.run({"--manifest", b.manifest, "--no-app"});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_LT(Clock::now() - started, kLate);
  EXPECT_EQ(wait_status_text(out->wait_status), "exit status: 1");
  EXPECT_EQ(out->err, "korvo-remote-runner: another session's daemon is listening on " + full.path() + "\n");
  EXPECT_TRUE(fs::exists(full.path()));
  auto all = calls(b.calls);
  EXPECT_FALSE(std::any_of(all.begin(), all.end(), [](const Lines& l) { return l[0] == "korvo-log-sink"; }))
      << "the daemon was started";
}

// The runner's own files that it hashes, locks or reads, with a FIFO, a device or a socket in
// their place: each is refused with its step's error naming it, within the run's bound, and left
// as it is. A FIFO held the open for good, and /dev/zero the digest, whatever signal came.
TEST(BoundedWaits, TheBuiltRunnerHashesLocksAndReadsNoFileOfItsOwnThatIsNoRegularFile) {
  struct Place {
    std::string name;
    std::string file;           // in the bundle's tree, {dir} the tree
    std::string manifest_line;  // added to the manifest, {file} the file
    ArgList args;               // {dir}, {manifest}
    bool keeps_what_it_reads;
    std::string status, err;  // how it ended, and the end of its standard error ({file} the file)
  };
  const std::string marker = "[Desktop Entry]\nX-Korvo-Flatpak-ID=org.example.App\n";
  const Place places[] = {
      {"extension payload", "{dir}/payload.kext",
       fmt::format(R"(extension_install = {{ id = "com.x", bundle_path = "{{file}}", sha256 = "{}", version = "1.0", )"
                   R"(clear_data = false, live_enabled = false }})",
                   std::string(64, 'a')),
       {"--manifest", "{manifest}", "--ensure-extensions"}, false, "exit status: 1",
       "korvo-remote-runner: read extension payload {file}: {file} is not a regular file\n"},
      {"process registry lock, start", "{dir}/bundle/run/runner-processes.json.lock", "",
       {"--manifest", "{manifest}", "--no-app"}, false, "exit status: 1",
       "korvo-remote-runner: open process registry lock {file}: {file} is not a regular file\n"},
      {"process registry lock, stop", "{dir}/bundle/run/runner-processes.json.lock", "",
       {"--manifest", "{manifest}", "--stop"}, false, "exit status: 0",
       "korvo-remote-runner: WARNING: process registry cleanup failed: open process registry lock {file}: {file} is not "
       "a regular file\n"},
      {"generated Flatpak launcher", "{dir}/share/applications/org.example.App.x.desktop", "",
       {"flatpak-cleanup", "--flatpak-id", "org.example.App", "--host-data-home", "{dir}/share"}, true, "exit status: 0",
       "korvo-remote-runner: removed 1 generated Flatpak launchers\n"},
  };
  auto filled = [](std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) {
      for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    }
    return text;
  };
  for (const Place& place : places) {
    for (const auto& other : korvo::testing::kNotRegularFiles) {
      if (other.endless && place.keeps_what_it_reads) continue;
      SCOPED_TRACE(fmt::format("{}, {}", place.name, other.kind));
      RunnerBundle b;
      const std::string file = filled(place.file, {{"{dir}", b.dir.str()}});
      const std::vector<std::pair<std::string, std::string>> values = {
          {"{file}", file}, {"{dir}", b.dir.str()}, {"{manifest}", b.manifest}};
      fs::create_directories(fs::path(file).parent_path());
      ASSERT_TRUE(other.make(file));
      const auto kind = fs::symlink_status(file).type();
      write_text(b.manifest, read_text(b.manifest) + filled(place.manifest_line, values) + "\n");
      write_text(b.dir / "share/applications/org.example.App.y.desktop", marker);  // one of ours beside it
      ArgList args;
      for (const std::string& arg : place.args) args.push_back(filled(arg, values));
      auto ran = b.run(args);
      ASSERT_TRUE(ran) << ran.error().text;
      EXPECT_EQ(wait_status_text(ran->wait_status), place.status) << ran->err;
      EXPECT_TRUE(ran->err.ends_with(filled(place.err, values))) << ran->err;
      EXPECT_EQ(fs::symlink_status(file).type(), kind);
      EXPECT_TRUE(records_of_bundle(b).empty());
      // A start refused at the daemon's record leaves that daemon unrecorded; it is ended here.
      if (auto pid = manifest::parse_pid_text(read_text(b.root + "/run/launcher-daemon.pid"))) {
        ::kill(static_cast<pid_t>(*pid), SIGKILL);
      }
    }
  }
}

}  // namespace
}  // namespace korvo::runner
