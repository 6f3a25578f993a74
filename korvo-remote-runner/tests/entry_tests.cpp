#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <future>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "../../error-tracking/tests/collector.hpp"
#include "../../error-tracking/tests/timed_run.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/termination.hpp"
#include "main/entry.hpp"
#include "backend/stack_stop.hpp"
#include "backend/systemd_unit.hpp"
#include "main/startup.hpp"
#include "process_registry/registry.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;
using namespace std::string_view_literals;


TEST(Arguments, ValueAndFlagRules) {
  ArgList args = {"runner", "--manifest", "a", "--manifest", "b", "--launch-package"};
  EXPECT_EQ(runner_arg_value(args, "--manifest"), "a");
  EXPECT_EQ(runner_arg_value(args, "--launch-package"), std::nullopt);  // last: absent, no error
  EXPECT_EQ(runner_arg_value({"r", "--manifest", "--stop"}, "--manifest"), "--stop");
  EXPECT_TRUE(runner_arg_stop({"r", "--manifest", "--stop"}));
  EXPECT_EQ(runner_arg_value({"r", "--x", "--x", "v"}, "--x"), "--x");  // the first occurrence decides
  EXPECT_FALSE(runner_arg_desktop({"r", "--desktop=1", "--desk", "-desktop"}));
  EXPECT_TRUE(runner_arg_headless({"--headless"}));  // index 0 is scanned too
}

// Records what the personalities were given.
struct Recorded {
  std::vector<std::string> calls;
  Result<int> engine_status = 0;
  Personalities personalities() {
    return {[this](std::string_view id, std::string_view home) -> Result<std::size_t> {
              calls.push_back(fmt::format("cleanup {} {}", id, home));
              return 2;
            },
            [this](const ArgList& args) -> Result<int> {
              calls.push_back(fmt::format("flatpak {}", fmt::join(args, " ")));
              return engine_status;
            },
            [this](const ArgList&, bool stop, const std::string& path) -> Status {
              calls.push_back(fmt::format("runner stop={} {}", stop, path));
              return {};
            }};
  }
};

TEST(Entry, PersonalityDispatch) {
  log::set_program_name("korvo-remote-runner");
  struct Case {
    ArgList args;
    std::string call;   // what ran, "" for nothing
    std::string error;  // "" for success
  };
  const Case cases[] = {
      {{"/usr/bin/korvo-flatpak", "flatpak-cleanup", "--flatpak-id", "a", "--host-data-home", "/h"}, "cleanup a /h", ""},
      {{"r", "flatpak-cleanup", "--host-data-home", "/x"}, "", "flatpak-cleanup requires --flatpak-id"},
      {{"r", "flatpak-cleanup", "--flatpak-id", "a"}, "", "flatpak-cleanup requires --host-data-home"},
      {{"r", "flatpak-cleanup", "--flatpak-id"}, "", "flatpak-cleanup requires --flatpak-id"},
      {{"/app/bin/korvo-flatpak", "flatpak-entry", "stop"}, "flatpak flatpak-entry stop", ""},
      {{"r", "flatpak-entry", "launch", "com.x"}, "flatpak launch com.x", ""},
      {{"r", "--manifest", "m", "flatpak-entry"}, "runner stop=false m", ""},
      {{"r", "--manifest", "--stop", "--verbose"}, "runner stop=true --stop", ""},
      {{"r"}, "", "--manifest <path> is required"},
      {{}, "", "--manifest <path> is required"},
      {{"r", "--stop", "--manifest"}, "", "--manifest <path> is required"},
  };
  for (const Case& c : cases) {
    Recorded r;
    ::testing::internal::CaptureStderr();
    auto done = runner_run(c.args, r.personalities());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call})
        << fmt::format("{}", fmt::join(c.args, " "));
    if (c.error.empty()) {
      EXPECT_TRUE(done) << done.error().text;
    } else {
      ASSERT_FALSE(done);
      EXPECT_EQ(done.error().text, c.error);
    }
    if (c.call.starts_with("cleanup")) {
      EXPECT_EQ(err, "korvo-remote-runner: removed 2 generated Flatpak launchers\n");
    }
  }
}

TEST(Entry, HostEngineStatusWording) {
  for (const auto& [status, text] : std::vector<std::pair<int, std::string>>{
           {W_EXITCODE(3, 0), "host engine exited exit status: 3"},
           {W_EXITCODE(0, SIGKILL), "host engine exited signal: 9 (SIGKILL)"},
           {W_EXITCODE(0, SIGABRT) | WCOREFLAG, "host engine exited signal: 6 (SIGABRT) (core dumped)"}}) {
    Recorded r;
    r.engine_status = status;
    EXPECT_EQ(runner_run({"korvo-flatpak"}, r.personalities()).error().text, text);
  }
  Recorded r;
  r.engine_status = fail("read /app/share/korvo/flatpak-entry.toml: gone");
  EXPECT_EQ(runner_run({"korvo-flatpak"}, r.personalities()).error().text, "read /app/share/korvo/flatpak-entry.toml: gone");
}

TEST(Startup, RunOptionsAndTheHeadlessChoice) {
  struct Case {
    ArgList args;
    bool manifest_headless;
    bool headless, no_app;
  };
  const Case cases[] = {
      {{"--windowed", "--headless"}, true, false, false},
      {{"--headless"}, false, true, false},
      {{}, true, true, false},
      {{}, false, false, false},
      {{"--desktop", "--headless"}, true, false, true},
      {{"--mobile"}, true, false, true},
      {{"--no-app", "--windowed"}, true, false, true},
  };
  for (const Case& c : cases) {
    Startup s;
    s.args = c.args;
    s.manifest.headless = c.manifest_headless;
    ASSERT_TRUE(step_mode_flags(s));
    ASSERT_TRUE(step_run_options(s));
    EXPECT_EQ(s.options.headless, c.headless) << fmt::format("{}", fmt::join(c.args, " "));
    EXPECT_EQ(s.options.no_app, c.no_app) << fmt::format("{}", fmt::join(c.args, " "));
  }
  Startup s;
  s.args = {"--deck", "--mobile"};
  EXPECT_EQ(step_mode_flags(s).error().text, "--desktop, --mobile, and --deck are mutually exclusive");
  s.args = {"--graphics-backend", "software-canvas", "--launch-package", "com.x"};
  ASSERT_TRUE(step_run_options(s));
  EXPECT_EQ(s.options.graphics_backend, "software-canvas");
  EXPECT_EQ(s.options.launch_package, "com.x");
}

TEST(Startup, DaemonCommandLineFromTheOptions) {
  Startup s;
  s.manifest.daemon_binary = "/b/bin/korvo-launcher-daemon";
  s.manifest.graphics_backend = "host";
  s.manifest.daemon_args = {"--graphics-backend", "host", "--audio-adapter-binary", "/b/bin/a", "--null-audio",
                            "--audio-adapter-host-runtime-dir", "/stale"};
  s.options.graphics_backend = "software-canvas";
  s.host_audio_dir = "/run/user/1000";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(step_daemon_command(s));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            fmt::format("{}: host audio runtime forwarded as /run/user/1000\n", log::program_name()));
  EXPECT_EQ(s.daemon_command,
            (std::vector<std::string>{"/b/bin/korvo-launcher-daemon", "--graphics-backend", "software-canvas",
                                      "--audio-adapter-binary", "/b/bin/a", "--audio-adapter-host-runtime-dir",
                                      "/run/user/1000"}));
}

TEST(Startup, ArmedGuardStopsTheStackOnALaterFailureOnly) {
  static constexpr StartupStep steps[] = {
      {"arm", step_arm_guard},
      {"fail", [](Startup&) -> StepResult { return fail("control socket x did not appear within 120s"); }},
  };
  for (bool flatpak : {true, false}) {
    Startup s;
    if (flatpak) s.env.set("KORVO_FLATPAK_ID", "org.korvo.App");
    s.manifest.remote_root = "/b";
    std::vector<std::string> stopped;
    s.stop_stack = [&](const manifest::LaunchManifest& m) { stopped.push_back(m.remote_root); };
    auto done = run_startup(s, steps);
    EXPECT_EQ(done.error().text, "control socket x did not appear within 120s");
    EXPECT_EQ(stopped, flatpak ? std::vector<std::string>{"/b"} : std::vector<std::string>{});
    EXPECT_FALSE(s.guard.armed());
  }
  // Done ends the run and disarms: no stop.
  static constexpr StartupStep finished[] = {{"arm", step_arm_guard}, {"finish", step_finish},
                                              {"never", [](Startup&) -> StepResult { return fail("ran"); }}};
  Startup s;
  s.env.set("KORVO_FLATPAK_ID", "");
  bool stopped = false;
  s.stop_stack = [&](const manifest::LaunchManifest&) { stopped = true; };
  EXPECT_TRUE(run_startup(s, finished));
  EXPECT_FALSE(stopped);
}

// What the steps of a start-up below did, in order, and the request they raise.
std::vector<std::string> g_steps_ran;
TerminationRequest* g_request = nullptr;

void raise_the_watched_request() {
  g_request->raise();
  g_steps_ran.push_back("raise");
}

// In Flatpak mode, once the daemon answers, a termination request is the supervisor's: the steps
// up to it are passed over, also one whose wait the request ended, and the supervisor's result
// is the run's (it stops the stack; the guard stops nothing more). Before the daemon answers,
// and outside Flatpak mode, the request ends the start with the step's error or before the next,
// and the guard stops the stack.
TEST(Startup, ATerminationOnceTheDaemonAnswersIsTheSupervisorsInFlatpakMode) {
  static constexpr StartupStep steps[] = {
      {"arm", step_arm_guard},
      {"daemon sockets",
       [](Startup& s) -> StepResult {
         s.termination = &g_request->flag();
         s.supervisor_answers_termination = s.env.flatpak_mode();  // as the real wait's success leaves it
         return Flow::Next;
       }},
      {"raise between steps",
       [](Startup& s) -> StepResult {
         if (s.args.empty()) raise_the_watched_request();
         return Flow::Next;
       }},
      {"raise in a wait",
       [](Startup& s) -> StepResult {
         if (s.args.empty()) return Flow::Next;
         raise_the_watched_request();
         return fail(ErrorKind::Interrupted, "termination requested while waiting for korvo");
       }},
      {"components",
       [](Startup&) -> StepResult {
         g_steps_ran.push_back("components");
         return Flow::Next;
       }},
      {"Flatpak supervision",
       [](Startup& s) -> StepResult {
         g_steps_ran.push_back(s.termination->load() ? "supervisor stops the stack" : "supervisor");
         return Flow::Next;
       },
       true},
      {"finish", step_finish},
  };
  struct Case {
    bool flatpak;
    ArgList args;  // none: raised between steps; one: in a wait
    std::string outcome;
    std::vector<std::string> ran;
    bool guard_stops;
  };
  const Case cases[] = {
      {true, {}, "ok", {"raise", "supervisor stops the stack"}, false},
      {true, {"in a wait"}, "ok", {"raise", "supervisor stops the stack"}, false},
      {false, {}, "termination requested before raise in a wait", {"raise"}, true},
      {false, {"in a wait"}, "termination requested while waiting for korvo", {"raise"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.flatpak, c.args.size()));
    TerminationRequest request;
    g_request = &request;
    watch_termination_request(&request);
    g_steps_ran.clear();
    Startup s;
    s.args = c.args;
    if (c.flatpak) s.env.set("KORVO_FLATPAK_ID", "org.korvo.App");
    bool stopped = false;
    s.stop_stack = [&](const manifest::LaunchManifest&) { stopped = true; };
    auto done = run_startup(s, steps);
    watch_termination_request(nullptr);
    EXPECT_EQ(done ? std::string("ok") : done.error().text, c.outcome);
    EXPECT_EQ(g_steps_ran, c.ran);
    EXPECT_EQ(stopped, c.guard_stops);  // else the supervisor's stop alone
  }

  // Raised before the daemon answers, in Flatpak mode: the start ends there and the guard stops.
  static constexpr StartupStep early[] = {
      {"arm", step_arm_guard},
      {"raise",
       [](Startup&) -> StepResult {
         raise_the_watched_request();
         return Flow::Next;
       }},
      {"daemon sockets", [](Startup&) -> StepResult { return fail("never run"); }},
  };
  TerminationRequest request;
  g_request = &request;
  watch_termination_request(&request);
  Startup s;
  s.env.set("KORVO_FLATPAK_ID", "org.korvo.App");
  bool stopped = false;
  s.stop_stack = [&](const manifest::LaunchManifest&) { stopped = true; };
  auto done = run_startup(s, early);
  watch_termination_request(nullptr);
  EXPECT_EQ(done.error().text, "termination requested before daemon sockets");
  EXPECT_TRUE(stopped);
}

// The real steps, each case watching a request of its own in place of the process's (raised
// once for good), with a step that raises it inserted after step `raise_after` when given.
std::vector<StartupStep> real_steps_watching_the_request(std::optional<std::size_t> raise_after) {
  const auto real = runner_startup_steps();
  std::vector<StartupStep> steps;
  for (std::size_t i = 0; i < real.size(); ++i) {
    if (real[i].name == "termination signals") {
      steps.push_back({real[i].name, [](Startup& s) -> StepResult {
                         watch_termination_request(g_request);
                         s.termination = &g_request->flag();
                         return Flow::Next;
                       }});
    } else {
      steps.push_back(real[i]);
    }
    if (i == raise_after) {
      steps.push_back({"raise", [](Startup&) -> StepResult {
                         g_request->raise();
                         return Flow::Next;
                       }});
    }
  }
  return steps;
}

// A desktop session of the bundle with the fakes first on PATH (and probes that find the host
// fit for Flatpak mode), its stop as the runner's, each step in real time but a stop's graces
// and the record retries passing quickly.
struct DesktopStart {
  RunnerBundle b{R"(, "--socket-delay-ms", "0")"};
  std::string probes = b.dir / "probes";
  std::string registry = b.root + "/run/runner-processes.json";

  DesktopStart() {
    b.stage_component("korvo-launcher-shell");
    b.stage_component("korvo-launcher-apps-ui");
    for (const char* name : {"wl-copy", "unshare"}) write_script(probes + "/" + name, "#!/bin/sh\nexit 0\n");
  }
  std::unique_ptr<Startup> startup(const Vars& extra) const {
    auto s = std::make_unique<Startup>();
    s->args = {"--manifest", b.manifest, "--desktop"};
    s->manifest_path = b.manifest;
    Vars vars = {{"PATH", probes + ":" + kFakes + ":/usr/bin:/bin"}, {"HOME", b.dir.str()}, {"KORVO_FAKE_CALLS", b.calls}};
    vars.insert(vars.end(), extra.begin(), extra.end());
    s->env = ProcessEnv(vars, ::getuid());
    s->clock.sleep = [](std::chrono::milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    s->host_devices.dri = b.dir.str();  // the manifest's back end is "host"
    s->stop_stack = [s = s.get()](const manifest::LaunchManifest& m) {
      watch_termination_request(nullptr);
      (void)runner_stop_stack(m, {s->env, s->clock});
    };
    return s;
  }
  // Nothing the start started runs: no process of the bundle's programs, and no child of this
  // process but an ended one (a detached start stays its child here, so one still in setsid or
  // the log sink, not yet the bundle's program, counts too); the registry empty.
  bool nothing_left() const {
    return eventually([&] { return processes_within(b.root).empty() && running_children().empty(); }) &&
           read_process_registry(registry).value_or(std::vector<ProcessRecord>{{}}).empty();
  }
  static std::vector<pid_t> running_children() {
    std::vector<pid_t> out;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      // "pid (comm) state ppid …": the fields after the last parenthesis.
      const std::string stat = read_text(entry.path() / "stat");
      const auto close = stat.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int ppid = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
      if (ppid == ::getpid() && state != 'Z' && state != 'X') out.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return out;
  }
};

// The real start-up of a desktop session, with a termination request raised between two of its
// steps, each pair in turn, in and out of Flatpak mode: whatever the start had started by then
// (the daemon, the launchers) is stopped and the registry left empty, whether the request ends
// the start before the next step or, once the daemon answers in Flatpak mode, the supervisor
// answers it. A request right after the backend's start left its daemon running unrecorded
// outside Flatpak mode, and unsupervised in it.
TEST(Startup, ATerminationBetweenAnyTwoStepsLeavesNothingOfTheStartRunning) {
  DesktopStart start;
  const auto real = runner_startup_steps();
  auto index_of = [&](std::string_view name) {
    return std::size_t(std::find_if(real.begin(), real.end(), [&](const StartupStep& x) { return x.name == name; }) -
                       real.begin());
  };
  for (bool flatpak : {false, true}) {
    // From the first step that a signal reaches as a request; in Flatpak mode the supervisor
    // returns only once the request is raised.
    const std::size_t end = index_of(flatpak ? "Flatpak supervision" : "finish");
    for (std::size_t at = index_of("termination signals"); at < end; ++at) {
      SCOPED_TRACE(fmt::format("{}, raised after {}", flatpak ? "Flatpak mode" : "outside Flatpak mode", real[at].name));
      TerminationRequest request;
      g_request = &request;
      Vars vars = {{"KORVO_RUNNER_NO_SYSTEMD_ESCAPE", "1"}};
      if (flatpak) vars.insert(vars.end(), {{"KORVO_FLATPAK_ID", "org.example.App"}, {"WAYLAND_DISPLAY", "wayland-test"}});
      auto s = start.startup(vars);
      ::testing::internal::CaptureStderr();
      auto done = run_startup(*s, real_steps_watching_the_request(at));
      const std::string err = ::testing::internal::GetCapturedStderr();
      watch_termination_request(nullptr);
      const bool supervised = flatpak && at >= index_of("daemon sockets");
      EXPECT_EQ(done ? std::string("ok") : done.error().text,
                supervised ? "ok" : fmt::format("termination requested before {}", real[at + 1].name))
          << err;
      EXPECT_TRUE(start.nothing_left()) << err;
    }
  }
}

// A request that ends systemd-run while it starts the backend as a user unit: the unit it may
// have started already is stopped with the rest, where the start used to end with nothing armed.
TEST(Startup, ATerminationWhileSystemdRunStartsTheUnitStopsTheUnit) {
  DesktopStart start;
  TerminationRequest request;
  g_request = &request;
  auto s = start.startup({{"KORVO_RUNNER_FORCE_SYSTEMD_ESCAPE", "1"}, {"KORVO_FAKE_HANG", "systemd-run"}});
  auto called = [&](std::string_view program) {
    auto all = calls(start.b.calls);
    return std::find_if(all.begin(), all.end(), [&](const Lines& l) { return l[0] == program; }) != all.end();
  };
  std::future<void> raiser = std::async(std::launch::async, [&] {
    EXPECT_TRUE(eventually([&] { return called("systemd-run"); }));
    request.raise();
  });
  ::testing::internal::CaptureStderr();
  auto done = run_startup(*s, real_steps_watching_the_request(std::nullopt));
  const std::string err = ::testing::internal::GetCapturedStderr();
  raiser.get();
  watch_termination_request(nullptr);
  EXPECT_EQ(done ? std::string("ok") : done.error().text, "termination requested while starting the backend as a user unit");
  auto all = calls(start.b.calls);
  const std::string unit = backend_unit_name(start.b.root);
  EXPECT_NE(std::find(all.begin(), all.end(), Lines{"systemctl", "--user", "stop", unit}), all.end()) << err;
  EXPECT_TRUE(start.nothing_left()) << err;
}

TEST(BuiltRunner, ErrorLinesAndExitStatus) {
  RunnerBundle b;
  // Manifests that are no regular file, or too big for one: refused unread, a FIFO without
  // waiting for a writer.
  const std::string fifo = b.dir / "fifo.manifest";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = b.dir / "big.manifest";
  write_text(big, read_text(b.manifest) + std::string(2 << 20, '#'));
  // A manifest's report keeps its lines; what the file would send the terminal is escaped.
  const std::string broken = b.dir / "broken.manifest";
  write_text(broken, "remote_root = \"/opt/a\x1b[2Jb\"\n");
  struct Case {
    ArgList args;
    Vars env;
    std::string err;
  };
  const Case cases[] = {
      {{}, {}, "--manifest <path> is required"},
      {{"--manifest"}, {}, "--manifest <path> is required"},
      {{"flatpak-cleanup", "--host-data-home", "/x"}, {}, "flatpak-cleanup requires --flatpak-id"},
      {{"--manifest", b.dir / "missing.manifest"}, {}, "read manifest: No such file or directory (os error 2)"},
      {{"--manifest", "/dev/zero"}, {}, "read manifest: /dev/zero is not a regular file"},
      {{"--manifest", fifo}, {}, "read manifest: " + fifo + " is not a regular file"},
      {{"--manifest", b.dir.str()}, {}, "read manifest: " + b.dir.str() + " is not a regular file"},
      {{"--manifest", big}, {}, "read manifest: " + big + " is larger than 1048576 bytes"},
      {{"--manifest", broken}, {},
       "TOML parse error at line 1, column 22\n  |\n1 | remote_root = \"/opt/a\\u{1b}[2Jb\"\n  |                      ^\n"
       "invalid basic string\ncontrol characters other than tab are not allowed\n"},
      {{"--manifest", b.manifest}, {{"HOME", "relative"}}, "inherited HOME must be an absolute path"},
      {{"--manifest", b.manifest}, {{"KORVO_STATE_ROOT", b.dir / "state"}}, "KORVO_STATE_ROOT and KORVO_RUNTIME_ROOT must be set together"},
      {{"--manifest", b.manifest, "--desktop", "--mobile"}, {}, "--desktop, --mobile, and --deck are mutually exclusive"},
      {{"--manifest", b.manifest, "--deck"}, {}, "--deck requires the staged launch wrapper at " + b.root + "/korvo-steam-launch.sh"},
      // Refused before anything is started, not once the stack runs.
      {{"--manifest", b.manifest, "--mobile"}, {}, "--mobile requires a bundle with a mobile launcher (mobile_ui_binary)"},
      // The session settings come before the mode flags.
      {{"--manifest", b.manifest, "--desktop", "--mobile"}, {{"KORVO_ADB_PORT", "1023"}},
       "KORVO_ADB_PORT must be a port in 1024..=65535, got \"1023\""},
  };
  for (const Case& c : cases) {
    auto out = b.run(c.args, c.env);
    ASSERT_TRUE(out) << out.error().text;
    EXPECT_EQ(out->err, "korvo-remote-runner: " + c.err + "\n") << fmt::format("{}", fmt::join(c.args, " "));
    EXPECT_EQ(out->out, "");
    EXPECT_EQ(wait_status_text(out->wait_status), "exit status: 1");
  }
  EXPECT_FALSE(fs::exists(b.root + "/run"));  // no failure above got as far as the directories
}

TEST(BuiltRunner, StartsTheBackendDetachedAndRecordsTheDaemon) {
  RunnerBundle b(R"(, "--audio-adapter-binary", "/x", "--null-audio")");
  // Left from an earlier session: must not pass for the new daemon's sockets.
  write_text(b.root + "/run/launcher-bootstrap.sock", "");
  write_text(b.root + "/run/launcher-protocol.sock", "");
  write_text(b.root + "/run/launcher-daemon.pid", "1\n");
  auto out = b.run({"--manifest", b.manifest, "--graphics-backend", "software-canvas"},
                   {{"KORVO_HOST_AUDIO_RUNTIME_DIR", "/run/host-audio"}});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_EQ(out->err, "korvo-remote-runner: host audio runtime forwarded as /run/host-audio\n");
  EXPECT_TRUE(out->success()) << wait_status_text(out->wait_status);
  EXPECT_EQ(out->out, "");

  auto records = read_process_registry(b.root + "/run/runner-processes.json");
  ASSERT_TRUE(records && records->size() == 1) << (records ? "" : records.error().text);
  const ProcessRecord& daemon = records->front();
  EXPECT_EQ(daemon.executable, b.root + "/bin/korvo-launcher-daemon");
  EXPECT_TRUE(process_record_is_live_within(daemon, b.root));
  EXPECT_EQ(read_text(fmt::format("/proc/{}/cmdline", daemon.pid)),
            fmt::format("{}/bin/korvo-launcher-daemon\0--graphics-backend\0software-canvas\0--socket-delay-ms\0"
                        "200\0--socket\0launcher-bootstrap.sock\0--socket\0launcher-protocol.sock\0--audio-adapter-"
                        "binary\0/x\0--audio-adapter-host-runtime-dir\0/run/host-audio\0"sv,
                        b.root));
  for (std::string_view made : {"run", "sessions/s", "data"}) EXPECT_TRUE(fs::is_directory(b.root + "/" + std::string(made)));
}

// Its fatal error waits at most 2 seconds for the report and 2 more for closing reporting, even
// when the endpoint's host is never looked up.
TEST(BuiltRunner, FatalErrorEndsWithinItsWaitsWhenTheNameServerNeverAnswers) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  auto run = korvo::test::run_timed(
      {kRunner}, {"PATH=/usr/bin:/bin", fmt::format("KORVO_ERROR_TRACKING_DSN={}", korvo::test::looked_up_endpoint)},
      korvo::test::Network::SilentNameServer);
  if (!run) GTEST_SKIP() << "no network of its own for the runner: " << run.error().text;
  EXPECT_EQ(run->exit_status, 1);
  EXPECT_EQ(run->err, "korvo-remote-runner: --manifest <path> is required\n");
  ASSERT_TRUE(run->first_err);
  EXPECT_LT(*run->first_err, korvo::test::bound_of_waits(1));
  EXPECT_LT(run->took, korvo::test::bound_of_waits(2)) << run->took / std::chrono::milliseconds(1) << " ms";
}

}  // namespace
}  // namespace korvo::runner
