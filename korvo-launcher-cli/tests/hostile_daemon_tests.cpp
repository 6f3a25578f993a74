// The built korvo against a daemon that does not play fair: replies that never come, stall or
// trickle, lengths that are never sent.
#include <thread>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "cli_process.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
using korvo::testing::DaemonSocket;
using korvo::testing::TempDir;
using korvo::testing::TestDaemon;
using testing::korvo_bin;
namespace reply = korvo::testing::reply;
using namespace std::chrono_literals;

// The reply bound korvo is given here; a byte a second never makes it wait a whole second, so
// only a bound on the whole reply ends the trickle.
constexpr std::string_view reply_bound_ms = "2000";
constexpr std::string_view reply_bound_text = "2 s";

std::string header(std::uint32_t n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), static_cast<char>((n >> 16) & 0xFF),
          static_cast<char>(n >> 24)};
}

TEST(HostileDaemon, EveryExchangeEndsWithinTheBoundInLittleMemory) {
  const std::string trickle = header(40) + std::string(40, ' ');
  struct Row {
    std::vector<std::string> args;
    DaemonSocket socket;
    korvo::testing::Reply reply;
    int times;
    std::string error;  // "{socket}" stands for the path of the socket scripted
  };
  const std::string silent = "korvo: launcher daemon socket {socket}: the daemon did not answer within " +
                             std::string(reply_bound_text) + "\n";
  const std::string cut = "korvo: failed to fill whole buffer\n";
  const std::vector<Row> rows = {
      {{"status"}, DaemonSocket::Bootstrap, reply::Silence{}, 1, silent},
      {{"status"}, DaemonSocket::Bootstrap, reply::Drip{header(100), 0ms}, 1, silent},
      {{"status"}, DaemonSocket::Bootstrap, reply::Drip{trickle, 1s}, 1, silent},
      {{"status"}, DaemonSocket::Bootstrap, reply::Bytes{header(0x10000000)}, 1, cut},
      {{"status"}, DaemonSocket::Admin, reply::Silence{}, 1, silent},
      {{"status"}, DaemonSocket::Admin, reply::Drip{header(100), 0ms}, 1, silent},
      {{"status"}, DaemonSocket::Admin, reply::Drip{trickle, 1s}, 1, silent},
      {{"status"}, DaemonSocket::Admin, reply::Bytes{header(0x10000000)}, 1, cut},
      {{"shutdown"}, DaemonSocket::Admin, reply::Silence{}, 1, silent},
      {{"shutdown"}, DaemonSocket::Admin, reply::Drip{trickle, 1s}, 1, silent},
      // The first probe gives up at the bound; the daemon started then answers nothing either,
      // and the probes of the start wait end with it.
      {{"start"}, DaemonSocket::Bootstrap, reply::Silence{}, 100,
       "korvo: timed out waiting for launcher daemon bootstrap socket\n"},
  };

  // Every row at once, each against its own daemon, so the table takes as long as its slowest row;
  // the last run is a plain status against a daemon that answers, the memory every run needs.
  TempDir dir;
  std::vector<std::unique_ptr<TestDaemon>> daemons;
  std::vector<testing::Measured> runs(rows.size() + 1);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i <= rows.size(); ++i) {
    auto daemon = TestDaemon::start(dir / fmt::format("r{}", i), korvo::testing::demo_inventory());
    ASSERT_TRUE(daemon) << daemon.error().text;
    if (i < rows.size()) (*daemon)->script(rows[i].socket, "", rows[i].reply, rows[i].times);
    std::vector<std::string> argv = i < rows.size() ? rows[i].args : std::vector<std::string>{"status"};
    argv.insert(argv.begin(), korvo_bin);
    std::vector<std::string> env = {"KORVO_LAUNCHER_RUNTIME_DIR=" + (*daemon)->runtime_dir(),
                                    "KORVO_TEST_REPLY_TIMEOUT_MS=" + std::string(reply_bound_ms),
                                    "KORVO_LAUNCHER_DAEMON_BIN=/bin/true"};
    threads.emplace_back([&runs, i, argv = std::move(argv), env = std::move(env)] {
      runs[i] = testing::run_measured(argv, env, testing::Output::Pipe);
    });
    daemons.push_back(std::move(*daemon));
  }
  for (auto& t : threads) t.join();
  const testing::Measured& plain = runs.back();
  ASSERT_EQ(plain.status, 0) << plain.err;

  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(fmt::format("row {}: korvo {}", i, rows[i].args[0]));
    std::string expected = rows[i].error;
    if (auto at = expected.find("{socket}"); at != std::string::npos) {
      expected.replace(at, 8, daemons[i]->socket_path(rows[i].socket));
    }
    EXPECT_EQ(runs[i].status, 1);
    EXPECT_EQ(runs[i].err, expected);
    EXPECT_EQ(runs[i].out, "");
    // Far below a wait for ever, and far above what the bound and the start wait need.
    EXPECT_LT(runs[i].took, 30s);
    // An announced 256 MiB costs nothing until it is sent: a few MB beyond a plain run at most.
    EXPECT_LT(runs[i].max_rss_kib, plain.max_rss_kib + 16 * 1024);
  }
}

}  // namespace
}  // namespace korvo::cli
