/*
 * Calls the session preparation steps directly, without starting the runner: reading settings from
 * the environment, applying them to a launch manifest, cleaning and creating the session's
 * directories, and deriving benchmark settings. Environments are passed in as explicit ProcessEnv
 * values, so results do not depend on the shell that runs the tests. The directory tests use real
 * files and sockets below a TempDir and check what is kept as well as what is removed. Error texts
 * are mostly compared in full, which also pins which of several possible errors is reported first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "post_start/benchmark_settings.hpp"
#include "session/directories.hpp"
#include "session/environment.hpp"
#include "korvo/support/termination.hpp"
#include "korvo/transport/unix_socket.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;
using manifest::EnvList;
using manifest::LaunchManifest;
using Vars = std::vector<std::pair<std::string, std::string>>;

// KORVO_CAPSULE_REAL_HOME wins over HOME whenever it is present. The result must be absolute, so
// "home/u" is refused, and the error text speaks of HOME whichever variable was consulted.
TEST(SessionEnvironment, RealHome) {
  struct Case {
    Vars vars;
    std::optional<std::string> home;
  };
  const Case cases[] = {
      {{{"HOME", "/home/u"}}, "/home/u"},
      {{{"HOME", "/home/u"}, {"KORVO_CAPSULE_REAL_HOME", "/real"}}, "/real"},
      {{{"HOME", "/home/u"}, {"KORVO_CAPSULE_REAL_HOME", ""}}, std::nullopt},  // present, so HOME is not asked
      {{{"HOME", "home/u"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto home = runner_real_home(ProcessEnv(c.vars));
    if (c.home) {
      EXPECT_EQ(home, *c.home);
    } else {
      ASSERT_FALSE(home);
      EXPECT_EQ(home.error().text, "inherited HOME must be an absolute path");
    }
  }
}

// The plain pair is looked at before the Flatpak pair, and the two are never mixed. A complete
// plain pair hides a half-set Flatpak one, but a half-set plain pair is an error even when the
// Flatpak pair is complete.
TEST(SessionEnvironment, CapsuleRootPairs) {
  auto roots = [](Vars v) { return runner_capsule_roots_from_env(ProcessEnv(std::move(v))); };
  EXPECT_EQ(roots({}).value(), std::optional<CapsuleRootPair>{});
  EXPECT_EQ(roots({{"KORVO_STATE_ROOT", "/s"}, {"KORVO_RUNTIME_ROOT", "/r"}, {"KORVO_FLATPAK_STATE_ROOT", "/fs"}}).value(),
            (CapsuleRootPair{"/s", "/r"}));
  EXPECT_EQ(roots({{"KORVO_FLATPAK_STATE_ROOT", "/fs"}, {"KORVO_FLATPAK_RUNTIME_ROOT", "/fr"}}).value(),
            (CapsuleRootPair{"/fs", "/fr"}));
  EXPECT_EQ(roots({{"KORVO_STATE_ROOT", "/s"}, {"KORVO_FLATPAK_STATE_ROOT", "/fs"}, {"KORVO_FLATPAK_RUNTIME_ROOT", "/fr"}})
                .error()
                .text,
            "KORVO_STATE_ROOT and KORVO_RUNTIME_ROOT must be set together");
  EXPECT_EQ(roots({{"KORVO_FLATPAK_RUNTIME_ROOT", ""}}).error().text,
            "KORVO_FLATPAK_STATE_ROOT and KORVO_FLATPAK_RUNTIME_ROOT must be set together");
}

TEST(SessionEnvironment, AdbPortTexts) {
  EXPECT_EQ(parse_port_number("5037"), 5037);
  EXPECT_EQ(parse_port_number("+5037"), 5037);
  EXPECT_EQ(parse_port_number("65535"), 65535);
  // 1023 and 65536 lie just outside the range on either side. A leading plus is accepted above,
  // while a minus sign or a leading space is not.
  for (std::string_view bad : {"1023", "0", "65536", "-1", " 5037", "", "50\"37"}) {
    auto port = parse_port_number(bad);
    ASSERT_FALSE(port) << bad;
    EXPECT_TRUE(port.error().text.starts_with("KORVO_ADB_PORT must be a port in 1024..=65535, got \"")) << bad;
  }
  // The rejected text is quoted with escapes, so a value containing a quote or a line break still
  // gives a one-line message.
  EXPECT_EQ(parse_port_number("50\"3\n7").error().text,
            "KORVO_ADB_PORT must be a port in 1024..=65535, got \"50\\\"3\\n7\"");
}

TEST(SessionEnvironment, SessionSettingsChangeTheManifest) {
  LaunchManifest m;
  // The option appears twice on purpose. Only the first value is replaced, 5037 by 6000; the later
  // "1" stays as it was.
  m.daemon_args = {"--x", "--adb-server-port", "5037", "--adb-server-port", "1"};
  m.env = {{"KORVO_ADB_SERVER_PORT", "1"}, {"A", "a"}, {"KORVO_DIAGNOSTICS_DIR", "/old"}, {"KORVO_ADB_SERVER_PORT", "2"}};
  ASSERT_TRUE(runner_session_settings_from_env(m, ProcessEnv(Vars{{"KORVO_ADB_PORT", "6000"}, {"KORVO_SESSION_DIR", "/tmp/s"}})));
  EXPECT_EQ(m.daemon_args, (std::vector<std::string>{"--x", "--adb-server-port", "6000", "--adb-server-port", "1"}));
  EXPECT_EQ(m.adb_port, 6000);
  // The two kinds of entry are treated differently. The diagnostics directory is changed in its
  // place, whereas both old port entries are dropped and a single new one is added at the end.
  EXPECT_EQ(m.env, (EnvList{{"A", "a"}, {"KORVO_DIAGNOSTICS_DIR", "/tmp/s"}, {"KORVO_ADB_SERVER_PORT", "6000"}}));
  EXPECT_EQ(m.session_dir, "/tmp/s");

  LaunchManifest untouched;  // no --adb-server-port, no diagnostics entry
  untouched.env = {{"A", "a"}};
  // The port applies only where the daemon arguments already carry the option, so adb_port stays 0
  // and no entry is added. The session directory is taken over regardless, but it does not create
  // a diagnostics entry.
  ASSERT_TRUE(runner_session_settings_from_env(untouched, ProcessEnv(Vars{{"KORVO_ADB_PORT", "6000"}, {"KORVO_SESSION_DIR", "/tmp/s"}})));
  EXPECT_EQ(untouched.env, (EnvList{{"A", "a"}}));
  EXPECT_EQ(untouched.adb_port, 0);
  EXPECT_EQ(untouched.session_dir, "/tmp/s");

  LaunchManifest last;
  last.daemon_args = {"--adb-server-port"};
  EXPECT_EQ(runner_session_settings_from_env(last, ProcessEnv(Vars{{"KORVO_ADB_PORT", "6000"}, {"KORVO_SESSION_DIR", "/s"}})).error().text,
            "--adb-server-port is missing its value");
  EXPECT_EQ(last.session_dir, "");  // the port's error comes first
  // The same broken argument list causes no error this time: without KORVO_ADB_PORT the daemon
  // arguments are not examined.
  EXPECT_EQ(runner_session_settings_from_env(last, ProcessEnv(Vars{{"KORVO_SESSION_DIR", "relative/dir"}})).error().text,
            "KORVO_SESSION_DIR must be absolute, got \"relative/dir\"");
}

TEST(SessionEnvironment, LibvulkanAliasAndListOperations) {
  LaunchManifest m;
  EXPECT_TRUE(runner_should_stage_libvulkan_alias(m, ProcessEnv()));
  EXPECT_FALSE(runner_should_stage_libvulkan_alias(m, ProcessEnv(Vars{{"KORVO_FLATPAK_ID", ""}})));
  // One capsule root variable is enough to turn the alias off; the pair need not be complete for
  // this question.
  EXPECT_FALSE(runner_should_stage_libvulkan_alias(m, ProcessEnv(Vars{{"KORVO_STATE_ROOT", "/s"}})));
  m.host_package_id = "org.example";
  EXPECT_FALSE(runner_should_stage_libvulkan_alias(m, ProcessEnv()));

  EnvList env = {{"KORVO_NATIVE_WAYLAND", "1"}, {"KORVO_HOST_AUDIO_RUNTIME_DIR", "/a"}, {"B", "b"},
                 {"KORVO_WINDOW_VULKAN_LOADER_DIR", "/v1"}, {"KORVO_HOST_AUDIO_RUNTIME_DIR", "/c"}};
  EXPECT_EQ(env_list_find_window_vulkan_loader_dir(env)->value, "/v1");
  // Works on a copy: one of the five entries is missing from the result, yet env itself still has
  // KORVO_NATIVE_WAYLAND in the comparison below.
  EXPECT_EQ(env_list_without_native_wayland(env).size(), 4u);
  // Changes the list in place and removes every duplicate, here both "/a" and "/c".
  env_list_remove_host_audio_runtime_dir(env);
  env_list_push(env, "C", "c");
  EXPECT_EQ(env, (EnvList{{"KORVO_NATIVE_WAYLAND", "1"}, {"B", "b"}, {"KORVO_WINDOW_VULKAN_LOADER_DIR", "/v1"}, {"C", "c"}}));
}

TEST(SessionEnvironment, SessionEnvironmentRuleForChildren) {
  ProcessEnv env({{"DISPLAY", ":0"}, {"KEEP", "k"}, {"A", "old"}});
  auto has = [](const std::vector<std::string>& list, std::string_view entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
  };
  auto plain = env.with_session_env({{"KORVO_NATIVE_WAYLAND", "true"}, {"A", "1"}, {"A", "2"}});
  EXPECT_TRUE(has(plain, "DISPLAY=:0"));  // only "1" removes it
  EXPECT_TRUE(has(plain, "A=2"));         // the later pair wins
  EXPECT_FALSE(has(plain, "A=1"));
  EXPECT_TRUE(has(plain, "KEEP=k"));
  auto native = env.with_session_env({{"KORVO_NATIVE_WAYLAND", "1"}});
  EXPECT_FALSE(std::any_of(native.begin(), native.end(), [](const std::string& e) { return e.starts_with("DISPLAY="); }));
  // Native Wayland drops only the DISPLAY inherited from the runner. One given in the session's
  // own pairs is kept.
  auto native_with_display = env.with_session_env({{"KORVO_NATIVE_WAYLAND", "1"}, {"DISPLAY", ":9"}});
  EXPECT_TRUE(has(native_with_display, "DISPLAY=:9"));
}

TEST(SessionDirectories, PlainBundleLayoutAndStaleEndpoints) {
  TempDir dir;
  LaunchManifest m;
  m.remote_root = dir / "bundle";
  m.session_dir = dir / "bundle/sessions/one";
  m.control_socket_path = dir / "xdg/korvo/launcher-bootstrap.sock";
  m.env = {{"KORVO_DIAGNOSTICS_DIR", dir / "diag/x"}};
  const std::string run = dir / "bundle/run", xdg = dir / "xdg/korvo";
  for (const std::string& d : {run, xdg}) {
    // Three of these names survive or fall by their suffix alone: ".pid" is removed although
    // nothing precedes the suffix, while "sock" has no dot and stays, as does "notes.txt".
    for (std::string_view name : {"launcher-admin.sock", "audio.seqpacket", "launcher-daemon.pid", "notes.txt", ".pid", "sock"}) {
      write_text(fs::path(d) / name, "x");
    }
    // A directory with a matching name must survive together with its contents, so the cleanup
    // cannot go by name only.
    fs::create_directories(fs::path(d) / "old.sock/inner.sock");
    ::chmod(d.c_str(), 0755);
  }

  ASSERT_TRUE(runner_prepare_session_dirs(m, ProcessEnv()));
  for (const std::string& d : {run, xdg}) {
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(d)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"notes.txt", "sock", "old.sock"})) << d;
    EXPECT_TRUE(fs::exists(fs::path(d) / "old.sock/inner.sock"));
    EXPECT_EQ(fs::status(d).permissions(), fs::perms::owner_all) << d;  // made private
  }
  for (std::string_view made : {"bundle/sessions/one", "bundle/data", "diag/x"}) EXPECT_TRUE(fs::is_directory(dir / made));
  ASSERT_TRUE(runner_prepare_session_dirs(m, ProcessEnv()));  // everything exists already

  // A socket something accepts on is another session's, in either directory: nothing there is
  // removed, and the error says whose it is. One whose server has gone is stale as before.
  for (const std::string& d : {run, xdg}) {
    // Both paths are free to bind again because the preparation above removed the files of those
    // names.
    const std::string live = d + "/launcher-bootstrap.sock", gone = d + "/launcher-admin.sock";
    const std::string pid = d + "/launcher-daemon.pid";
    auto listener = transport::listen_unix_stream(live);
    ASSERT_TRUE(listener) << listener.error().text;
    ASSERT_TRUE(transport::listen_unix_stream(gone));  // closed at once: its file stays behind
    write_text(pid, "42");
    auto refused = runner_prepare_session_dirs(m, ProcessEnv());
    ASSERT_FALSE(refused) << d;
    EXPECT_EQ(refused.error().text, "another session's daemon is listening on " + live);
    // The leftover socket and the pid file would be removed on their own. They are kept here
    // because the search for a live listener finishes before anything is deleted.
    for (const std::string& kept : {live, gone, pid}) EXPECT_TRUE(fs::exists(kept)) << kept;
    // Closing the listener leaves its socket file in place, so the next preparation finds three
    // stale files and removes them all.
    listener->reset();
    ASSERT_TRUE(runner_prepare_session_dirs(m, ProcessEnv())) << d;
    for (const std::string& removed : {live, gone, pid}) EXPECT_FALSE(fs::exists(removed)) << removed;
  }
}

// A termination request ends the look at a socket whose listen queue is full, with its own
// error, where that used to read as another session's daemon; nothing is removed.
TEST(SessionDirectories, ATerminationEndsTheLookAtAFullListenQueue) {
  TempDir dir;
  korvo::testing::FullListener full(dir / "launcher-admin.sock");
  ASSERT_TRUE(full.full());
  write_text(dir / "launcher-daemon.pid", "42");
  TerminationRequest request;
  // Raised before the call, so the look ends at once and the test does not depend on timing.
  request.raise();
  watch_termination_request(&request);
  auto ended = runtime_dir_remove_stale_endpoints(dir.str());
  // Cleared before the first assertion that could leave the test, because request is a local and
  // the watch would otherwise keep pointing at it after it is gone.
  watch_termination_request(nullptr);
  ASSERT_FALSE(ended);
  // The separate kind lets a caller tell an interrupted look from a socket that really belongs to
  // another session.
  EXPECT_EQ(ended.error().kind, ErrorKind::Interrupted);
  EXPECT_EQ(ended.error().text, "termination requested while looking for a listener on " + full.path());
  EXPECT_TRUE(fs::exists(full.path()));
  EXPECT_TRUE(fs::exists(dir / "launcher-daemon.pid"));
}

TEST(SessionDirectories, FlatpakStartCleansOnlyTheControlSocketDirectory) {
  TempDir dir;
  LaunchManifest m;
  m.remote_root = dir / "bundle";
  m.session_dir = dir / "state/session";
  m.control_socket_path = dir / "rt/launcher-bootstrap.sock";
  write_text(dir / "rt/old.sock", "");
  write_text(dir / "bundle/keep.sock", "");
  // With a Flatpak id set, neither the run nor the sessions directory is created below the bundle,
  // and only files beside the control socket are removed.
  ASSERT_TRUE(runner_prepare_session_dirs(m, ProcessEnv(Vars{{"KORVO_FLATPAK_ID", "org.korvo.App"}})));
  EXPECT_FALSE(fs::exists(dir / "rt/old.sock"));
  EXPECT_FALSE(fs::exists(dir / "bundle/run"));
  EXPECT_FALSE(fs::exists(dir / "bundle/sessions"));
  EXPECT_TRUE(fs::exists(dir / "bundle/keep.sock"));
}

TEST(SessionDirectories, Failures) {
  TempDir dir;
  write_text(dir / "file", "x");
  LaunchManifest m;
  m.remote_root = dir / "bundle";
  m.session_dir = dir / "session";
  // "file" is a regular file, so creating a directory below it fails with ENOTDIR, error 20.
  m.control_socket_path = dir / "file/run/launcher-bootstrap.sock";
  auto env = ProcessEnv(Vars{{"KORVO_STATE_ROOT", "/s"}});
  EXPECT_EQ(runner_prepare_session_dirs(m, env).error().text,
            "mkdir runtime " + (dir / "file/run") + ": Not a directory (os error 20)");

  // The link leads to a real directory and is still refused. Following it would make private, and
  // clean, a directory somewhere else.
  m.control_socket_path = dir / "link/launcher-bootstrap.sock";
  fs::create_directory(dir / "target");
  fs::create_directory_symlink(dir / "target", dir / "link");
  EXPECT_EQ(runner_prepare_session_dirs(m, env).error().text,
            "mkdir runtime " + (dir / "link") + ": runtime dir " + (dir / "link") +
                " is not a directory (symlinks are refused)");

  m.session_dir = dir / "file/session";
  // The control socket path still goes through the refused link, yet the session error is the one
  // reported: the session directory is made before the runtime directory.
  EXPECT_EQ(runner_prepare_session_dirs(m, env).error().text, "mkdir session: Not a directory (os error 20)");
  m.session_dir = dir / "session";
  m.env = {{"KORVO_DIAGNOSTICS_DIR", dir / "file/d"}};
  // The link is still in place here as well, which puts the diagnostics directory between the
  // session and runtime steps.
  EXPECT_EQ(runner_prepare_session_dirs(m, env).error().text,
            "mkdir diagnostics " + (dir / "file/d") + ": Not a directory (os error 20)");
  m.env.clear();
  m.control_socket_path = "launcher-bootstrap.sock";  // beside the working directory: left alone
  EXPECT_TRUE(runner_prepare_session_dirs(m, env));
}

TEST(BenchmarkSettings, FromTheSessionEnvironment) {
  LaunchManifest m;
  EXPECT_EQ(benchmark_settings_from_env(m), BenchmarkSettings{});
  // A blank id is passed over in favour of the next entry of the same name. The run id keeps its
  // surrounding spaces, and numbers may carry a leading plus.
  m.env = {{"KORVO_REMOTE_BENCHMARK_ID", "  "},
           {"KORVO_REMOTE_BENCHMARK_ID", "b7"},
           {"KORVO_REMOTE_BENCHMARK_RUN_ID", " r1 "},
           {"KORVO_REMOTE_BENCHMARK_ITERATION", "+3"},
           {"KORVO_REMOTE_BENCHMARK_WAIT_FOR_FIRST_FRAME", "on"},
           {"KORVO_REMOTE_BENCHMARK_FIRST_FRAME_TIMEOUT_MS", "+250"}};
  EXPECT_EQ(benchmark_settings_from_env(m), (BenchmarkSettings{"b7", " r1 ", 3, true, 250}));

  struct Case {
    std::string_view wait, timeout, iteration;
    bool waits;
    std::uint64_t timeout_ms;
    std::uint32_t iterations;
  };
  // Words are case-sensitive, so "TRUE" and "Yes" do not count. A timeout that is zero, negative,
  // fractional or led by a space falls back to 120000. Iteration 4294967296 is one more than 32
  // bits can hold and becomes 0, while 4294967295 is kept.
  const Case cases[] = {
      {"TRUE", "0", "4294967296", false, 120000, 0},
      {"Yes", "-5", " 1", false, 120000, 0},
      {"2", "1.5", "x", false, 120000, 0},
      {"1", " 9", "4294967295", true, 120000, 4294967295u},
      {"yes", "18446744073709551615", "0", true, 18446744073709551615u, 0},
  };
  for (const Case& c : cases) {
    m.env = {{"KORVO_REMOTE_BENCHMARK_WAIT_FOR_FIRST_FRAME", std::string(c.wait)},
             {"KORVO_REMOTE_BENCHMARK_FIRST_FRAME_TIMEOUT_MS", std::string(c.timeout)},
             {"KORVO_REMOTE_BENCHMARK_ITERATION", std::string(c.iteration)}};
    auto s = benchmark_settings_from_env(m);
    EXPECT_EQ(s.wait_for_first_frame, c.waits) << c.wait;
    EXPECT_EQ(s.first_frame_timeout_ms, c.timeout_ms) << c.timeout;
    EXPECT_EQ(s.iteration, c.iterations) << c.iteration;
  }
  // The trailing slash must not be doubled in the resulting path.
  m.session_dir = "/run/s/";
  EXPECT_EQ(startup_timing_path(m), "/run/s/benchmark/startup/timing.json");
}

}  // namespace
}  // namespace korvo::runner
