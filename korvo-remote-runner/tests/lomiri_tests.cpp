/*
 * Exercises two clean-up duties around the Lomiri shell: parking and restoring the rotation lock,
 * and ending processes that still hold one of the runner's desktop hints. The rotation cases put a
 * fake gsettings first in PATH, steer it through environment variables and read back the calls it
 * logged, together with the parked file. The hint cases start real processes, wait until /proc
 * shows what the case depends on, then run the search or the termination and look at the log and
 * at how each child ended. A fake clock counts the sleeps of the grace period.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <fmt/format.h>

#include "korvo/support/log.hpp"
#include "korvo/testing/case_time.hpp"
#include "lomiri_hygiene/desktop_hints.hpp"
#include "lomiri_hygiene/rotation_lock.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;

// A state directory, a call log and an environment for one rotation case. The member order
// matters: the later initialisers use dir and calls_file, so those must be declared first.
struct Gsettings {
  TempDir dir;
  std::string calls_file = dir / "calls";
  std::string state = dir / "state";
  // The fakes come first so that their gsettings is found before an installed one.
  ProcessEnv env{Vars{{"PATH", kFakes + ":/usr/bin:/bin"}, {"KORVO_FAKE_CALLS", calls_file}}};
  manifest::EnvList phone = {{"KORVO_PANEL_NATURAL_ORIENTATION", ""}};
  Gsettings() {
    fs::create_directories(state);
    log::set_program_name("korvo-remote-runner");
  }
  std::string parked() const { return fs::exists(state + "/rotation-lock.prev") ? read_text(state + "/rotation-lock.prev") : "<none>"; }
  // Returns what the call logged, so a case can compare the complete output. GoogleTest allows one
  // capture of a stream at a time, so this must not be called while standard error is already
  // being captured.
  std::string engage() {
    ::testing::internal::CaptureStderr();
    lomiri_engage_rotation_lock(state, phone, env);
    return ::testing::internal::GetCapturedStderr();
  }
  std::string restore() {
    ::testing::internal::CaptureStderr();
    lomiri_restore_rotation_lock(state, env);
    return ::testing::internal::GetCapturedStderr();
  }
  // Hands over the calls logged so far and deletes the log, so each check sees just what happened
  // since the previous one. Cases also call it for that effect alone, to discard calls they do not
  // examine.
  std::vector<Lines> take_calls() {
    auto made = calls(calls_file);
    fs::remove(calls_file);
    return made;
  }
};

const Lines kGet = {"gsettings", "get", "com.lomiri.touch.system", "rotation-lock"};
Lines set_to(std::string v) { return {"gsettings", "set", "com.lomiri.touch.system", "rotation-lock", std::move(v)}; }

TEST(RotationLock, EngageParksTheFirstValueAndStopRestoresIt) {
  Gsettings g;
  // Not a fixed-orientation panel: nothing is asked.
  ::testing::internal::CaptureStderr();
  // The key differs from the phone's only by its suffix, so this also shows that the variable's
  // name has to match in full.
  lomiri_engage_rotation_lock(g.state, {{"KORVO_PANEL_NATURAL_ORIENTATION_X", "1"}}, g.env);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(g.take_calls().empty());

  EXPECT_EQ(g.engage(), "korvo-remote-runner: engaged the Lomiri rotation lock (was false; restored on stop)\n");
  EXPECT_EQ(g.parked(), "false");
  // The old value is read before the lock is set; in the other order there would be nothing true
  // to park.
  EXPECT_EQ(g.take_calls(), (std::vector<Lines>{kGet, set_to("true")}));

  // A second start without a stop keeps the older, true previous value.
  g.env.set("KORVO_FAKE_GSETTINGS_VALUE", "true");
  // The fake is told to answer "true", as a real key would after the first engage.
  EXPECT_EQ(g.engage(),
            "korvo-remote-runner: rotation-lock state already parked (previous engage was not restored); keeping it\n"
            "korvo-remote-runner: engaged the Lomiri rotation lock (was true; restored on stop)\n");
  // Parking the current "true" over the older "false" would make the stop restore the lock itself
  // and lose the user's setting.
  EXPECT_EQ(g.parked(), "false");
  g.take_calls();

  EXPECT_EQ(g.restore(), "korvo-remote-runner: restored the Lomiri rotation lock to false\n");
  EXPECT_EQ(g.take_calls(), (std::vector<Lines>{set_to("false")}));
  // Restoring uses up the parked file, which is why the second restore below has nothing to do.
  EXPECT_EQ(g.parked(), "<none>");
  EXPECT_EQ(g.restore(), "");  // nothing parked: silence
  EXPECT_TRUE(g.take_calls().empty());
}

TEST(RotationLock, UnexpectedValuesAndFailures) {
  Gsettings g;
  // gsettings prints a boolean bare and a string in quotes, so a quoted 'true' means the key is
  // not of the expected type. The value is refused rather than unquoted.
  g.env.set("KORVO_FAKE_GSETTINGS_VALUE", "'true'");
  EXPECT_EQ(g.engage(),
            "korvo-remote-runner: WARNING: unexpected rotation-lock value \"'true'\\n\"; leaving shell rotation untouched\n");
  // One read and no write: an unexpected value ends the engage before anything is parked or set.
  EXPECT_EQ(g.take_calls(), (std::vector<Lines>{kGet}));
  EXPECT_EQ(g.parked(), "<none>");

  g.env.set("KORVO_FAKE_GSETTINGS_VALUE", "false");
  g.env.set("KORVO_FAKE_GSETTINGS_GET_STATUS", "1");
  EXPECT_EQ(g.engage(),
            "korvo-remote-runner: WARNING: cannot read com.lomiri.touch.system rotation-lock; shell rotation stays "
            "unlocked (physically rotating the device will distort the presented content)\n");
  g.env.unset("KORVO_FAKE_GSETTINGS_GET_STATUS");

  // A lock that cannot be set leaves nothing parked, so the next stop restores nothing.
  g.env.set("KORVO_FAKE_GSETTINGS_SET_STATUS", "1");
  // Reading works again and setting fails, so the value has been parked by the time the error
  // occurs and must be removed again.
  EXPECT_EQ(g.engage(), "korvo-remote-runner: WARNING: failed to engage the Lomiri rotation lock\n");
  EXPECT_EQ(g.parked(), "<none>");

  fs::remove_all(g.state);
  write_text(g.state, "a file where the state directory should be");
  // Setting works again from here on, so the missing set call checked below is due to the failed
  // parking and not to the fake.
  g.env.unset("KORVO_FAKE_GSETTINGS_SET_STATUS");
  // Discards the calls of the two failed engages above, which would otherwise be counted with the
  // next one.
  g.take_calls();
  EXPECT_EQ(g.engage(), "korvo-remote-runner: WARNING: cannot park rotation-lock state: Not a directory (os error 20)\n");
  EXPECT_EQ(g.take_calls(), (std::vector<Lines>{kGet}));  // the key is not touched
  fs::remove(g.state);
  fs::create_directories(g.state);

  // Restores: trimmed text only, the file gone before the key is set.
  write_text(g.state + "/rotation-lock.prev", "true\n");
  // The parked text ends in a line feed, yet both the warning and the set call show plain "true".
  // As the file goes first, a failed restore is not tried again by a later stop.
  g.env.set("KORVO_FAKE_GSETTINGS_SET_STATUS", "1");
  EXPECT_EQ(g.restore(), "korvo-remote-runner: WARNING: failed to restore the Lomiri rotation lock to true\n");
  EXPECT_EQ(g.take_calls(), (std::vector<Lines>{set_to("true")}));
  EXPECT_EQ(g.parked(), "<none>");
  // Any text other than the two boolean words is dropped together with its file, without a log
  // line and without touching the key.
  write_text(g.state + "/rotation-lock.prev", "yes");
  EXPECT_EQ(g.restore(), "");
  EXPECT_TRUE(g.take_calls().empty());
  EXPECT_EQ(g.parked(), "<none>");
}

// The user's setting is never lost: a disk too full to park it leaves nothing parked, so the lock
// is not taken; an empty parked file (an older writer's on a full disk) is nothing saved, so the
// value is parked anew and the stop puts it back.
TEST(RotationLock, AFullDiskOrAnEmptyParkedFileLosesNoSetting) {
  korvo::testing::FullDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  Gsettings g;
  // Only the state directory moves to the small disk; the call log stays in the TempDir, so the
  // fake can still record its calls.
  g.state = disk.str();
  ASSERT_TRUE(disk.fill());
  g.env.set("KORVO_FAKE_GSETTINGS_VALUE", "true");
  // The second attempt shows that the first left nothing behind: an empty or partial parked file
  // from it would change the messages or the parked value.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(g.engage(), "korvo-remote-runner: WARNING: cannot park rotation-lock state: No space left on device (os "
                          "error 28)\n");
    EXPECT_EQ(g.take_calls(), (std::vector<Lines>{kGet}));  // never locked without a way back
    EXPECT_EQ(g.parked(), "<none>");
  }

  // A second fixture on the ordinary disk, where parking works and the only peculiarity is the
  // empty file.
  Gsettings h;
  write_text(h.state + "/rotation-lock.prev", "");
  h.env.set("KORVO_FAKE_GSETTINGS_VALUE", "true");
  // The line about state already parked, seen after a repeated engage, is absent: an empty file
  // does not count as a saved value.
  EXPECT_EQ(h.engage(), "korvo-remote-runner: engaged the Lomiri rotation lock (was true; restored on stop)\n");
  EXPECT_EQ(h.parked(), "true");
  h.take_calls();
  EXPECT_EQ(h.restore(), "korvo-remote-runner: restored the Lomiri rotation lock to true\n");
  EXPECT_EQ(h.take_calls(), (std::vector<Lines>{set_to("true")}));
}

// Checks which desktop entries count as the runner's own, and which further ones match once a host
// id is given.
TEST(DesktopHints, OwnEntriesAndHintValues) {
  const std::string apps = "/home/u/.local/share/applications";
  struct Case {
    std::string hint;
    bool own;
    bool matches_with_host_id;
  };
  // An entry has to lie directly in the applications directory and end in ".desktop"; a doubled
  // slash is tolerated, a subdirectory is not. The names with a variable part need at least one
  // character there, so "korvo-app-x" is own and "korvo-app-" is not. The rows with false and true
  // are the host id, an underscore and a non-empty rest, which match only when that id is passed.
  const Case cases[] = {
      {apps + "/korvo-window.desktop", true, true},
      {apps + "//korvo-launcher.desktop", true, true},
      {apps + "/korvo-app-x.desktop", true, true},
      {apps + "/korvo-app-.desktop", false, false},
      {apps + "/korvo.x.desktop", true, true},
      {apps + "/korvo..desktop", false, false},
      {apps + "/sub/korvo-window.desktop", false, false},
      {"/elsewhere/korvo-window.desktop", false, false},
      {apps + "/korvo-window.desktop.bak", false, false},
      {apps + "/io.ostrane.korvo_app_1.0.desktop", false, true},
      {apps + "/io.ostrane.korvo_a.desktop", false, true},
      {apps + "/io.ostrane.korvo_.desktop", false, false},
      {apps + "/io.ostrane.korvo.desktop", false, false},
      {"/elsewhere/io.ostrane.korvo_app.desktop", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktop_entry_is_own(c.hint, apps), c.own) << c.hint;
    // Without a host id the hint match must agree with the ownership test in each row.
    EXPECT_EQ(lomiri_desktop_hint_matches(c.hint, apps, std::nullopt), c.own) << c.hint;
    EXPECT_EQ(lomiri_desktop_hint_matches(c.hint, apps, "io.ostrane.korvo"), c.matches_with_host_id) << c.hint;
  }
  EXPECT_EQ(pid_to_text(-12), "-12");
  auto ancestors = runner_and_ancestor_pids();
  EXPECT_EQ(ancestors.front(), ::getpid());
  // Asserted and not merely expected, because the next line reads the second element.
  ASSERT_GE(ancestors.size(), 2u);
  EXPECT_EQ(ancestors[1], ::getppid());
  // The walk up the parents is bounded, so the list has an upper limit however deep the process
  // tree is.
  EXPECT_LE(ancestors.size(), 64u);
}

// A process with the given arguments that only waits; with `ignore_term` it survives SIGTERM.
// `prefix` is a program that starts it in its own place (setpriv, say).
ChildProcess holder(std::vector<std::string> args, bool ignore_term = false, std::vector<std::string> env = {},
                    std::vector<std::string> prefix = {}) {
  // Python passes over whatever follows the -c code, so a child can carry any argument in its
  // command line, even an option no real program would accept.
  std::string code = ignore_term ? "import signal,time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\ntime.sleep(60)"
                                 : "import time\ntime.sleep(60)";
  args.insert(args.begin(), {"python3", "-c", code});
  // Inserted after the interpreter and so placed before it: the final order is prefix, python3,
  // -c, code, then the caller's arguments.
  args.insert(args.begin(), prefix.begin(), prefix.end());
  env.push_back("PATH=/usr/bin:/bin");
  auto child = spawn_process(
      {.argv = std::move(args), .environment = std::move(env), .time_limit = korvo::testing::wait_bound(kChildBound)});
  // Throws because GoogleTest's fatal assertions can only be used in functions that return void.
  if (!child) throw std::runtime_error(child.error().text);
  return std::move(*child);
}

// A program run from inside the bundle root that carries a hint as its program name.
ChildProcess bundle_holder(const std::string& program, const std::string& hint) {
  // With exec -a the hint becomes argument zero and the program replaces bash under the same pid.
  // The process thus shows the hint in its command line while its executable lies in the bundle,
  // and sleep sees nothing but its own "60". The -a option is not in every shell, hence bash by
  // name.
  return start({"/bin/bash", "-c", fmt::format("exec -a '--desktop_file_hint={}' '{}' 60", hint, program)});
}

// True once the process ignores SIGTERM (python sets its handler a moment after it starts).
bool ignores_term(pid_t pid) {
  std::string status = read_text(fmt::format("/proc/{}/status", pid));
  // The label with its colon and tab is 8 characters long, which is the offset added below to
  // reach the hexadecimal mask.
  std::size_t at = status.find("SigIgn:\t");
  if (at == std::string::npos) return false;
  unsigned long long mask = std::strtoull(status.c_str() + at + 8, nullptr, 16);
  // Signal n is bit n-1 of the mask: SIGTERM is 15, so bit 14 is tested, which is 0x4000.
  return (mask & (1ull << (SIGTERM - 1))) != 0;
}

// A readiness test for polling, looser than the search it prepares for: the directory may appear
// anywhere in the command line, and an APP_ID may have any value. It is needed because a child
// shows its new arguments and environment only once it has executed its program.
bool holds_hint(std::int32_t pid, const std::string& apps) {
  std::string cmdline = read_text(fmt::format("/proc/{}/cmdline", pid));
  return cmdline.find(apps) != std::string::npos || read_text(fmt::format("/proc/{}/environ", pid)).find("APP_ID=") != std::string::npos;
}

// A bundle root and an applications directory side by side, with a manifest that points at both.
// Both lie in the case's own TempDir, so a path hint of another session cannot match them.
struct HintBundle {
  TempDir dir;
  std::string apps = dir / "apps";
  std::string root = dir / "bundle";
  manifest::LaunchManifest manifest;
  HintBundle() {
    fs::create_directories(apps);
    manifest.remote_root = root;
    manifest.env = {{"KORVO_UT_APPLICATIONS_DIR", apps}};
    log::set_program_name("korvo-remote-runner");
  }
  // Reduces the found holders to their pids and keeps the order in which the search returned them.
  std::vector<std::int32_t> holders(const HintSearch& search) const {
    std::vector<std::int32_t> out;
    for (const HintHolder& h : lomiri_find_desktop_hint_holders(search)) out.push_back(h.pid);
    return out;
  }
};

TEST(DesktopHints, HoldersByArgumentOrEnvironment) {
  HintBundle b;
  // An APP_ID names no directory, so the id is this test's own: another session's stop must not
  // take this holder for one of its own.
  std::string app_id = "korvo-app-" + b.dir.path.filename().string();
  // A holder known only by its APP_ID counts as long as this file exists, so it is written before
  // the search and removed at the end.
  write_text(b.apps + "/" + app_id + ".desktop", "[Desktop Entry]\n");
  std::string bundle_program = stage_program(b.root, "/bin/sleep", "korvo-window");
  // Four of the eight processes are holders at a stop: the hint joined by "=", the hint as the
  // next argument, the APP_ID with an existing entry, and the bundle's own. The others each miss
  // one condition: no such entry, another directory, a foreign file name, or a flag with nothing
  // after it, where the path in front must not be taken as its value.
  ChildProcess by_value = holder({"--desktop_file_hint=" + b.apps + "/korvo-window.desktop"});
  ChildProcess by_next = holder({"--desktop_file_hint", b.apps + "/korvo-app-game.desktop"});
  ChildProcess by_env = holder({}, false, {"APP_ID=" + app_id});
  ChildProcess env_no_file = holder({}, false, {"APP_ID=" + app_id + "-missing"});
  ChildProcess other_dir = holder({"--desktop_file_hint=" + b.dir.str() + "/korvo-window.desktop"});
  ChildProcess other_name = holder({"--desktop_file_hint=" + b.apps + "/notes.desktop"});
  ChildProcess flag_last = holder({b.apps + "/korvo-window.desktop", "--desktop_file_hint"});
  ChildProcess own = bundle_holder(bundle_program, b.apps + "/korvo-window.desktop");
  ASSERT_TRUE(eventually([&] { return holds_hint(own.pid(), b.apps) && holds_hint(by_env.pid(), b.apps); }));

  // Keeps just the pids started here, in the order of the list below. Other processes on the
  // machine and the order in which pids were handed out then have no effect on the comparisons.
  auto started = [&](std::vector<std::int32_t> found) {
    std::vector<std::int32_t> mine;
    for (const ChildProcess* c : {&by_value, &by_next, &by_env, &env_no_file, &other_dir, &other_name, &flag_last, &own}) {
      if (std::find(found.begin(), found.end(), c->pid()) != found.end()) mine.push_back(c->pid());
    }
    return mine;
  };
  // The first optional is left empty, so the bundle's own processes are not spared. The runner and
  // its ancestors are excluded, as the search must not return the process that performs it.
  HintSearch at_stop{b.apps, std::nullopt, std::nullopt, runner_and_ancestor_pids()};
  EXPECT_EQ(started(b.holders(at_stop)), (std::vector<std::int32_t>{by_value.pid(), by_next.pid(), by_env.pid(), own.pid()}));
  HintSearch at_start = at_stop;
  // With the bundle root as owner, the process whose program lies inside it drops out, and the
  // three outsiders stay.
  at_start.owner_root = b.root;
  EXPECT_EQ(started(b.holders(at_start)), (std::vector<std::int32_t>{by_value.pid(), by_next.pid(), by_env.pid()}));
  at_start.excluded.push_back(by_next.pid());
  EXPECT_EQ(started(b.holders(at_start)), (std::vector<std::int32_t>{by_value.pid(), by_env.pid()}));
  // An APP_ID names an entry only while that entry exists.
  fs::remove(b.apps + "/" + app_id + ".desktop");
  // Nothing about the process changed; by_env drops out because its entry was deleted.
  EXPECT_EQ(started(b.holders(at_start)), (std::vector<std::int32_t>{by_value.pid()}));
}

TEST(DesktopHints, StartUpTerminatesHoldersAndSparesTheBundle) {
  HintBundle b;
  std::string bundle_program = stage_program(b.root, "/bin/sleep", "korvo-window");
  ChildProcess stale = holder({"--desktop_file_hint=" + b.apps + "/korvo-window.desktop"});
  ChildProcess own = bundle_holder(bundle_program, b.apps + "/korvo-window.desktop");
  ASSERT_TRUE(eventually([&] { return holds_hint(own.pid(), b.apps) && holds_hint(stale.pid(), b.apps); }));
  // Stands in for real time, so the case can assert that no sleep took place.
  FakeClock fake;
  ::testing::internal::CaptureStderr();
  lomiri_terminate_stale_desktop_hint_holders(b.manifest, false, fake.clock());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            fmt::format("korvo-remote-runner: terminating stale Lomiri desktop-hint holder pid={}\n", stale.pid()));
  EXPECT_EQ(fake.sleeps, 0);  // start-up does not wait
  // The wait status tells by which signal the child ended, which the log line alone does not
  // prove.
  auto status = stale.wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
  EXPECT_EQ(::kill(own.pid(), 0), 0);

  // Without the applications directory nothing is examined.
  b.manifest.env = {{"KORVO_UT_APPLICATIONS_DIR", ""}};
  ::testing::internal::CaptureStderr();
  // Called as a stop, which would not spare the bundle's own holder. The silence is therefore due
  // to the missing directory alone.
  lomiri_terminate_stale_desktop_hint_holders(b.manifest, true, fake.clock());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::kill(own.pid(), 0), 0);
}

TEST(DesktopHints, StopForceKillsOnlyHoldersLeftAfterTheGrace) {
  HintBundle b;
  std::string bundle_program = stage_program(b.root, "/bin/sleep", "korvo-window");
  ChildProcess polite = holder({"--desktop_file_hint=" + b.apps + "/korvo-window.desktop"});
  ChildProcess stubborn = holder({"--desktop_file_hint=" + b.apps + "/korvo-launcher.desktop"}, true);
  ChildProcess own = bundle_holder(bundle_program, b.apps + "/korvo-window.desktop");
  // The stubborn child must have SIGTERM ignored before the call. Signalled earlier, it would die
  // at once and the line about force-killing would be absent.
  ASSERT_TRUE(eventually([&] { return holds_hint(own.pid(), b.apps) && ignores_term(stubborn.pid()); }));
  FakeClock fake;
  // The holders are real processes and need some real time to end, which counted sleeps alone
  // would not give them.
  fake.real_sleep = std::chrono::milliseconds(1);
  ::testing::internal::CaptureStderr();
  lomiri_terminate_stale_desktop_hint_holders(b.manifest, true, fake.clock());
  std::string err = ::testing::internal::GetCapturedStderr();
  // /proc lists pids in ascending order; at a stop the bundle's own holder is ended too.
  std::vector<pid_t> pids = {polite.pid(), stubborn.pid(), own.pid()};
  std::sort(pids.begin(), pids.end());
  std::string expected;
  for (pid_t pid : pids) expected += fmt::format("korvo-remote-runner: terminating stale Lomiri desktop-hint holder pid={}\n", pid);
  // This line comes last: all holders are asked to end first, then the grace passes, and only what
  // is left is killed.
  expected += fmt::format("korvo-remote-runner: force-killing stale Lomiri desktop-hint holder pid={}\n", stubborn.pid());
  EXPECT_EQ(err, expected);
  // The stubborn holder does not leave, so the grace runs to its full length of 30 sleeps.
  EXPECT_EQ(fake.sleeps, 30);
  // The way each child ended confirms the log: the stubborn one by SIGKILL, the other two by the
  // SIGTERM they were sent first.
  for (auto [child, signal] : {std::pair{&polite, SIGTERM}, std::pair{&stubborn, SIGKILL}, std::pair{&own, SIGTERM}}) {
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << wait_status_text(*status);
  }
}

// A process of another user carrying a matching hint is no holder, at start-up or at a stop,
// while the runner's own user's holder beside it is ended.
TEST(DesktopHints, AnotherUsersProcessIsNeverAHolder) {
  if (::getuid() != 0) GTEST_SKIP() << "starting a process as another user needs root";
  HintBundle b;
  const std::string hint = "--desktop_file_hint=" + b.apps + "/korvo-launcher.desktop";
  for (bool stopping : {false, true}) {
    SCOPED_TRACE(stopping ? "stop" : "start-up");
    ChildProcess own = holder({hint});
    // setpriv changes the ids and then executes python under the same pid, so foreign.pid() stays
    // valid for the process that is checked.
    ChildProcess foreign = holder({hint}, false, {}, {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    // The hint alone is not enough to wait for, as setpriv already carries it in its arguments
    // while still running as root, when it would be a proper holder. The first number of the Uid
    // line is the real user id, and 65534 shows that the change has happened.
    ASSERT_TRUE(eventually([&] {
      return holds_hint(own.pid(), b.apps) && holds_hint(foreign.pid(), b.apps) &&
             read_text(fmt::format("/proc/{}/status", foreign.pid())).find("\nUid:\t65534\t") != std::string::npos;
    }));
    HintSearch search{b.apps, std::nullopt, std::nullopt, runner_and_ancestor_pids()};
    auto found = b.holders(search);
    // Searched for in the list rather than compared as a whole, so further holders on the machine
    // do not disturb the case.
    EXPECT_NE(std::find(found.begin(), found.end(), own.pid()), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), foreign.pid()), found.end());

    FakeClock fake;
    fake.real_sleep = std::chrono::milliseconds(1);
    ::testing::internal::CaptureStderr();
    lomiri_terminate_stale_desktop_hint_holders(b.manifest, stopping, fake.clock());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(fmt::format("holder pid={}\n", own.pid())), std::string::npos) << err;
    EXPECT_EQ(err.find(fmt::format("pid={}\n", foreign.pid())), std::string::npos) << err;
    // Reaps the holder, so the next round of the loop starts with a new one and the exact signal
    // can be checked.
    auto status = own.wait();
    ASSERT_TRUE(status) << status.error().text;
    EXPECT_EQ(wait_status_text(*status), "signal: 15 (SIGTERM)");
    EXPECT_EQ(::kill(foreign.pid(), 0), 0) << "another user's process was signalled";
  }
}

}  // namespace
}  // namespace korvo::runner
