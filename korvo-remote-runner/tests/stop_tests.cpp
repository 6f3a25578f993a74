#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fmt/format.h>

#include "backend/stack_stop.hpp"
#include "backend/systemd_unit.hpp"
#include "korvo/support/log.hpp"
#include "process_registry/registry.hpp"
#include "session/deck_session.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;

struct Signalled {
  std::int32_t pid;
  int signal;
  friend bool operator==(const Signalled&, const Signalled&) = default;
};

// A stop context whose sleeps pass quickly, recording every signal that was delivered.
struct StopRecorder {
  FakeClock fake;
  WaitClock clock;
  std::vector<Signalled> delivered;
  StopRecorder() {
    fake.real_sleep = std::chrono::milliseconds(20);  // lets a TERM take effect before the KILL pass
    clock = fake.clock();
  }
  StopContext context(const ProcessEnv& env) {
    return {env, clock, [this](const ProcessRecord& r, std::string_view root, int sig) {
              bool sent = signal_recorded_process(r, root, sig);
              if (sent) delivered.push_back({r.pid, sig});
              return sent;
            }};
  }
};

// The bundle's command-line client: records its calls like the other fakes.
void stage_cli(Bundle& b) {
  write_script(b.root + "/bin/korvo", "#!/bin/sh\n\"$(dirname \"$0\")/record-call\" korvo \"$@\"\n");
  b.manifest.launcher_cli_binary = b.root + "/bin/korvo";
}

Status record(const Bundle& b, pid_t pid) {
  return runner_record_process(b.manifest, static_cast<std::uint32_t>(pid), WaitClock::system());
}

TEST(StackStop, TermThenKillToTheRecordedStackThenTidiesUp) {
  Bundle b;
  stage_cli(b);
  log::set_program_name("korvo-remote-runner");
  std::string shell = stage_program(b.root, "/bin/bash", "korvo-launcher-shell");
  std::string sleeper = stage_program(b.root, "/bin/sleep", "korvo-window");
  ChildProcess first = start({sleeper, "60"});
  ChildProcess stubborn = start({shell, "-c", fmt::format("trap '' TERM; exec '{}' 61", sleeper)});
  // Its child, from inside the bundle, is part of the stack without a record of its own. The
  // parent blocks opening a FIFO nobody writes, so it does not end on its own when that child does.
  std::string hold = b.dir / "hold";
  ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
  ChildProcess parent = start({shell, "-c", fmt::format("'{}' 62 & read line < '{}'", sleeper, hold)});
  ChildProcess last = start({sleeper, "63"});
  ChildProcess outsider = start({"/bin/sleep", "60"});
  // Recorded once each runs its final program (the stubborn one execs into the sleeper).
  for (auto [pid, exe] : {std::pair{first.pid(), sleeper}, std::pair{stubborn.pid(), sleeper},
                          std::pair{parent.pid(), shell}, std::pair{last.pid(), sleeper}}) {
    ASSERT_TRUE(eventually([&] {
      auto live = manifest::read_live_process_record(static_cast<std::uint32_t>(pid));
      return live && live->executable == exe && record(b, pid).has_value();
    }));
  }
  pid_t grandchild = 0;
  ASSERT_TRUE(eventually([&] {
    grandchild = std::atoi(read_text(fmt::format("/proc/{0}/task/{0}/children", parent.pid())).c_str());
    return grandchild > 0 && manifest::read_live_process_record(static_cast<std::uint32_t>(grandchild)).value_or(ProcessRecord{}).executable == sleeper;
  }));
  // A record whose pid now runs something else is never signalled.
  auto records = read_process_registry(process_registry_path(b.manifest));
  ASSERT_TRUE(records);
  records->push_back({outsider.pid(), 1, sleeper});
  ASSERT_TRUE(write_process_registry(process_registry_path(b.manifest), *records));
  write_text(b.run + "/rotation-lock.prev", "false");

  StopRecorder r;
  ::testing::internal::CaptureStderr();
  auto stopped = runner_stop_stack(b.manifest, r.context(b.env));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(stopped) << stopped.error().text;
  EXPECT_EQ(err, "korvo-remote-runner: restored the Lomiri rotation lock to false\n");

  std::vector<pid_t> stack = {first.pid(), stubborn.pid(), parent.pid(), grandchild, last.pid()};
  std::sort(stack.begin(), stack.end(), std::greater<>());
  std::vector<Signalled> terms;
  for (pid_t pid : stack) terms.push_back({pid, SIGTERM});
  ASSERT_GE(r.delivered.size(), terms.size());
  EXPECT_EQ(std::vector<Signalled>(r.delivered.begin(), r.delivered.begin() + terms.size()), terms);
  // Then KILL, last to first, to what outlived the TERM: the stubborn one at least (a loaded
  // machine may not have let the others end yet).
  std::vector<pid_t> killed;
  for (auto it = r.delivered.begin() + terms.size(); it != r.delivered.end(); ++it) {
    EXPECT_EQ(it->signal, SIGKILL);
    killed.push_back(it->pid);
  }
  EXPECT_TRUE(std::is_sorted(killed.begin(), killed.end(), std::greater<>()));
  EXPECT_NE(std::find(killed.begin(), killed.end(), stubborn.pid()), killed.end());
  EXPECT_EQ(r.fake.sleeps, 2);
  EXPECT_EQ(::kill(outsider.pid(), 0), 0);
  EXPECT_FALSE(fs::exists(process_registry_path(b.manifest)));

  std::string unit = backend_unit_name(b.root);
  EXPECT_EQ(calls(b.calls_file), (std::vector<Lines>{{"gsettings", "set", "com.lomiri.touch.system", "rotation-lock", "false"},
                                                     {"korvo", "shutdown"},
                                                     {"systemctl", "--user", "stop", unit},
                                                     {"systemctl", "--user", "reset-failed", unit}}));
}

TEST(StackStop, EveryStepRunsButAnUnreadableRegistryOrASurvivorFailsTheStop) {
  Bundle b;
  stage_cli(b);
  log::set_program_name("korvo-remote-runner");
  b.env.set("KORVO_RUNNER_NO_SYSTEMD_ESCAPE", "1");
  const std::string registry = process_registry_path(b.manifest);
  write_text(registry, "{not json");
  StopRecorder r;
  ::testing::internal::CaptureStderr();
  auto stopped = runner_stop_stack(b.manifest, r.context(b.env));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(stopped.error().text, "stack stop incomplete: process registry unavailable");
  EXPECT_TRUE(err.starts_with("korvo-remote-runner: WARNING: process registry unavailable: parse process registry " +
                              registry + ": "))
      << err;
  EXPECT_NE(err.find("korvo-remote-runner: WARNING: process registry cleanup failed: parse process registry"),
            std::string::npos);
  EXPECT_EQ(r.fake.sleeps, 2);
  EXPECT_EQ(calls(b.calls_file), (std::vector<Lines>{{"korvo", "shutdown"}}));  // no unit stop with the switch

  // A recorded process that is still there after the KILL pass.
  fs::remove(registry);
  fs::remove(b.calls_file);
  ChildProcess survivor = start({stage_program(b.root, "/bin/sleep", "korvo-window"), "60"});
  ASSERT_TRUE(eventually([&] { return record(b, survivor.pid()).has_value(); }));
  StopContext undeliverable{b.env, r.clock, [](const ProcessRecord&, std::string_view, int) { return false; },
                            std::chrono::milliseconds(0)};
  ::testing::internal::CaptureStderr();
  stopped = runner_stop_stack(b.manifest, undeliverable);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(stopped.error().text, "stack stop incomplete: 1 recorded process still running");
  EXPECT_EQ(err, fmt::format("korvo-remote-runner: WARNING: recorded process pid={} ({}/bin/korvo-window) survived the "
                             "final kill\n",
                             survivor.pid(), b.root));
  EXPECT_EQ(calls(b.calls_file), (std::vector<Lines>{{"korvo", "shutdown"}}));
}

// A registry or a parked rotation lock that is a FIFO or a link to a device is refused unread,
// with a warning, and the stop goes on. Each stop runs in a process of its own, so a read that
// blocks fails within the bound instead of hanging the test.
TEST(StackStop, AStateFileThatIsNoRegularFileIsRefusedUnread) {
  struct Case {
    std::string name;
    std::string file;  // in the bundle's runtime directory
    std::function<void(const std::string&)> make;
    std::string warning;  // {path}: the file
    std::string error;    // of the stop
  };
  auto fifo = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
  auto zero = [](const std::string& path) { fs::create_symlink("/dev/zero", path); };
  const std::string registry_warning =
      "korvo-remote-runner: WARNING: process registry unavailable: read process registry {path}: {path} is not a "
      "regular file\n";
  const std::string lock_warning =
      "korvo-remote-runner: WARNING: cannot read the parked rotation-lock state: {path} is not a regular file\n";
  const std::string incomplete = "stack stop incomplete: process registry unavailable";
  const Case cases[] = {
      {"registry FIFO", "runner-processes.json", fifo, registry_warning, incomplete},
      {"registry /dev/zero", "runner-processes.json", zero, registry_warning, incomplete},
      {"rotation lock FIFO", "rotation-lock.prev", fifo, lock_warning, "ok"},
      {"rotation lock /dev/zero", "rotation-lock.prev", zero, lock_warning, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bundle b;
    stage_cli(b);
    log::set_program_name("korvo-remote-runner");
    b.env.set("KORVO_RUNNER_NO_SYSTEMD_ESCAPE", "1");
    const std::string path = b.run + "/" + c.file;
    c.make(path);
    const std::string err = b.dir / "stderr";
    std::string outcome = in_own_process(err, [&] {
      StopRecorder r;
      auto stopped = runner_stop_stack(b.manifest, r.context(b.env));
      return (stopped ? std::string("ok") : stopped.error().text) == c.error;
    });
    EXPECT_EQ(outcome, "exit status: 0");
    std::string expected = c.warning;
    for (std::size_t at; (at = expected.find("{path}")) != std::string::npos;) expected.replace(at, 6, path);
    EXPECT_TRUE(read_text(err).starts_with(expected)) << read_text(err);
    EXPECT_EQ(calls(b.calls_file), (std::vector<Lines>{{"korvo", "shutdown"}}));  // the stop went on
    fs::remove(path);
  }
}

TEST(StackStop, ReplacedReleaseStopsTheOtherRootsStack) {
  Bundle b;
  stage_cli(b);
  log::set_program_name("korvo-remote-runner");
  std::string old_root = b.dir / "release-0";
  fs::create_directories(old_root + "/bin");
  fs::copy_file(kFakeDaemon, old_root + "/bin/korvo-launcher-daemon");
  StopRecorder r;
  // Without a host package id nothing is looked for, even with another release's daemon up.
  ChildProcess daemon = start({old_root + "/bin/korvo-launcher-daemon", "--runtime-dir", b.run});
  ASSERT_TRUE(eventually([&] { return read_text(b.run + "/launcher-daemon.pid").ends_with("\n"); }));
  ASSERT_TRUE(runner_stop_replaced_release(b.manifest, r.context(b.env)));
  EXPECT_TRUE(calls(b.calls_file).empty());

  b.manifest.host_package_id = "io.ostrane.korvo";
  manifest::LaunchManifest old = b.manifest;
  old.remote_root = old_root;
  ASSERT_TRUE(runner_record_process(old, static_cast<std::uint32_t>(daemon.pid()), WaitClock::system()));
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(runner_stop_replaced_release(b.manifest, r.context(b.env)));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvo-remote-runner: stopping the stack of replaced release " + old_root + "\n");
  ASSERT_FALSE(r.delivered.empty());
  EXPECT_EQ(r.delivered.front(), (Signalled{daemon.pid(), SIGTERM}));  // a KILL may follow on a slow machine
  for (const Signalled& s : r.delivered) EXPECT_EQ(s.pid, daemon.pid());
  std::string unit = backend_unit_name(old_root);
  EXPECT_EQ(calls(b.calls_file), (std::vector<Lines>{{"korvo", "shutdown"},
                                                     {"systemctl", "--user", "stop", unit},
                                                     {"systemctl", "--user", "reset-failed", unit}}));
}

TEST(DeckSession, WrapperStartedWithTheAdjustedEnvironment) {
  Bundle b;
  log::set_program_name("korvo-remote-runner");
  b.manifest.remote_root = b.root + "/";
  b.manifest.env = {{"KORVO_NATIVE_WAYLAND", "1"},
                    {"KORVO_HOST_AUDIO_RUNTIME_DIR", "/from/the/manifest"},
                    {"KORVO_HOST_AUDIO_RUNTIME_DIR", "/twice"},
                    {"KORVO_DECK_MARK", "m"}};
  b.env.set("DISPLAY", ":7");
  BackendContext context{b.env, WaitClock::system()};
  auto missing = runner_run_deck_session(b.manifest, std::nullopt, context);
  EXPECT_EQ(missing.error().text, "--deck requires the staged launch wrapper at " + b.root + "/korvo-steam-launch.sh");
  EXPECT_FALSE(fs::exists(b.root + "/sessions/s/launcher-deck.log"));

  // The wrapper runs from the bundle's own shell, so it counts as the bundle's process.
  std::string sh = stage_program(b.root, "/bin/sh", "sh");
  write_script(b.root + "/korvo-steam-launch.sh",
               fmt::format("#!{}\nenv > \"$KORVO_DECK_ENV_OUT\"\nread line < \"$KORVO_DECK_FIFO\"\n", sh));
  ASSERT_EQ(::mkfifo((b.dir / "fifo").c_str(), 0600), 0);  // never written: the wrapper waits, a child of none
  b.manifest.env.push_back({"KORVO_DECK_ENV_OUT", b.dir / "deck.env"});
  b.manifest.env.push_back({"KORVO_DECK_FIFO", b.dir / "fifo"});

  std::string audio = b.dir / "audio";
  write_text(audio + "/gamescope-environment", "GAMESCOPE_WAYLAND_DISPLAY=gamescope-0\nXAUTHORITY=/x/auth\n");
  write_text(audio + "/gamescope-0", "");
  ::testing::internal::CaptureStderr();
  auto started = runner_run_deck_session(b.manifest, audio, context);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "korvo-remote-runner: Steam Deck session supervisor started\n");
  ASSERT_TRUE(started) << started.error().text;
  ASSERT_TRUE(eventually([&] { return fs::exists(b.dir / "deck.env") && read_text(b.dir / "deck.env").ends_with("\n"); }));
  std::string env = read_text(b.dir / "deck.env");
  for (std::string_view line : {"\nDISPLAY=:7\n", "\nGAMESCOPE_WAYLAND_DISPLAY=gamescope-0\n", "\nXAUTHORITY=/x/auth\n",
                                "\nKORVO_DECK_MARK=m\n"}) {
    EXPECT_NE(("\n" + env).find(line), std::string::npos) << line << " in\n" << env;
  }
  EXPECT_EQ(("\n" + env).find("\nKORVO_NATIVE_WAYLAND="), std::string::npos);
  EXPECT_NE(("\n" + env).find("\nKORVO_HOST_AUDIO_RUNTIME_DIR=" + audio + "\n"), std::string::npos);
  EXPECT_EQ(env.find("/from/the/manifest"), std::string::npos);
  auto records = read_process_registry(process_registry_path(b.manifest));
  ASSERT_TRUE(records && records->size() == 1);
  EXPECT_EQ(records->front().executable, b.root + "/bin/sh");

  // Without a host audio directory the manifest's pairs pass unchanged and gamescope is not read.
  EXPECT_EQ(deck_session_env(b.manifest.env, std::nullopt),
            (manifest::EnvList{{"KORVO_HOST_AUDIO_RUNTIME_DIR", "/from/the/manifest"},
                               {"KORVO_HOST_AUDIO_RUNTIME_DIR", "/twice"},
                               {"KORVO_DECK_MARK", "m"},
                               {"KORVO_DECK_ENV_OUT", b.dir / "deck.env"},
                               {"KORVO_DECK_FIFO", b.dir / "fifo"}}));
}

}  // namespace
}  // namespace korvo::runner
