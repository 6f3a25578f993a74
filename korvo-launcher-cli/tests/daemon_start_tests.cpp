// Starting the daemon: through fake daemon programs that bind late, never bind, or are missing.
#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "cli_process.hpp"
#include "daemon_start.hpp"
#include "korvo/support/file.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::cli {
namespace {

namespace fs = korvo::testing::fs;
using korvo::testing::ScopedEnv;
using korvo::testing::TempDir;

// Time passes only when the wait sleeps.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  int sleeps = 0;
  WaitClock clock() {
    return {[this] { return now; }, [this](std::chrono::milliseconds d) {
              now += d;
              ++sleeps;
            }};
  }
};

struct DaemonStart : ::testing::Test {
  TempDir dir;
  ScopedEnv env;
  transport::LauncherPaths paths;
  void SetUp() override {
    fs::create_directory(dir / "run");
    paths = *transport::launcher_paths(dir / "run");
    env.set("KORVO_FAKE_CALLS", dir / "calls").set("KORVO_TEST_DAEMON_BIN", testing::test_daemon_bin);
  }
  std::string calls() {
    std::ifstream in(dir / "calls");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void stop_daemon() {
    (void)transport::send_admin_request(*transport::discover_admin_endpoint(paths.bootstrap_socket),
                                        protocol::request::Shutdown{});
  }
};

TEST_F(DaemonStart, RunningDaemonIsLeftAlone) {
  auto daemon = korvo::testing::TestDaemon::start(paths.runtime_dir);
  ASSERT_TRUE(daemon);
  // Any bootstrap answer counts, not only Pong.
  (*daemon)->script(korvo::testing::DaemonSocket::Bootstrap, "Ping",
                    korvo::testing::reply::Bootstrap{protocol::bootstrap_response::StatusSummary{}});
  env.set("KORVO_LAUNCHER_DAEMON_BIN", dir / "missing");
  EXPECT_TRUE(ensure_daemon_running(paths));
  EXPECT_EQ(calls(), "");
}

TEST_F(DaemonStart, LateDaemonIsWaitedFor) {
  // A socket file nobody listens on is a daemon that is not running.
  { auto stale = transport::listen_unix_stream(paths.bootstrap_socket); }
  env.set("KORVO_LAUNCHER_DAEMON_BIN", testing::fakes_dir + "/late-launcher-daemon")
      .set("KORVO_FAKE_DAEMON_DELAY_MS", "200");
  auto st = ensure_daemon_running(paths);
  ASSERT_TRUE(st) << st.error().text;
  EXPECT_EQ(calls(), "late-launcher-daemon\t--daemonize\tKORVO_LAUNCHER_RUNTIME_DIR=" + paths.runtime_dir + "\n");
  stop_daemon();
}

TEST_F(DaemonStart, BrokenAnswerIsNotADaemon) {
  auto daemon = korvo::testing::TestDaemon::start(paths.runtime_dir);
  ASSERT_TRUE(daemon);
  (*daemon)->script(korvo::testing::DaemonSocket::Bootstrap, "", korvo::testing::reply::Body{"{"}, 1000);
  env.set("KORVO_LAUNCHER_DAEMON_BIN", testing::fakes_dir + "/silent-launcher-daemon");
  FakeClock fake;
  auto st = ensure_daemon_running(paths, fake.clock());
  ASSERT_FALSE(st);
  EXPECT_EQ(calls().substr(0, 22), "silent-launcher-daemon");
}

TEST_F(DaemonStart, DaemonThatNeverBindsTimesOut) {
  env.set("KORVO_LAUNCHER_DAEMON_BIN", testing::fakes_dir + "/silent-launcher-daemon");
  FakeClock fake;
  auto st = ensure_daemon_running(paths, fake.clock());
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().kind, ErrorKind::TimedOut);
  EXPECT_EQ(st.error().text, "timed out waiting for launcher daemon bootstrap socket");
  EXPECT_EQ(fake.sleeps, 120);  // a probe every 25 ms for 3 s, the first at once
}

// A daemon program that cannot be started fails at once with the system's word for why, the
// same for a missing file, an empty name and a file that may not be run.
TEST_F(DaemonStart, ADaemonThatCannotBeStartedFailsAtOnceWithTheSystemsText) {
  const std::string plain = dir / "plain";
  ASSERT_TRUE(write_file(plain, "#!/bin/sh\n", 0644));
  const struct {
    std::string program;
    ErrorKind kind;
    std::string text;
  } cases[] = {
      {dir / "missing", ErrorKind::NotFound, "No such file or directory (os error 2)"},
      {"", ErrorKind::NotFound, "No such file or directory (os error 2)"},
      {plain, ErrorKind::PermissionDenied, "Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    env.set("KORVO_LAUNCHER_DAEMON_BIN", c.program);
    FakeClock fake;
    auto st = ensure_daemon_running(paths, fake.clock());
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().kind, c.kind);
    EXPECT_EQ(st.error().text, c.text);
    EXPECT_EQ(fake.sleeps, 0);
  }
}

}  // namespace
}  // namespace korvo::cli
