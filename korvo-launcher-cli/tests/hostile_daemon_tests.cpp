// The built korvo against a daemon that does not play fair: replies that never come, stall or
// trickle, lengths that are never sent, and text meant for the terminal rather than the user.
#include <algorithm>
#include <future>
#include <limits>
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
namespace fs = korvo::testing::fs;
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

// A daemon that listens but no longer accepts, its queue full: korvo gives up at the bound of the
// exchange, for the bootstrap socket and for the admin socket alike.
TEST(HostileDaemon, AFullListenQueueEndsAtTheBound) {
  for (DaemonSocket socket : {DaemonSocket::Bootstrap, DaemonSocket::Admin}) {
    TempDir dir;
    auto daemon = TestDaemon::start(dir / "run", korvo::testing::demo_inventory());
    ASSERT_TRUE(daemon) << daemon.error().text;
    korvo::testing::FullListener full((*daemon)->socket_path(socket));
    ASSERT_TRUE(full.full());
    auto r = testing::run_measured({korvo_bin, "status"},
                                   {"KORVO_LAUNCHER_RUNTIME_DIR=" + (*daemon)->runtime_dir(),
                                    "KORVO_TEST_REPLY_TIMEOUT_MS=" + std::string(reply_bound_ms),
                                    "KORVO_LAUNCHER_DAEMON_BIN=/bin/true"},
                                   testing::Output::Pipe);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvo: launcher daemon socket " + full.path() + ": the daemon did not answer within " +
                         std::string(reply_bound_text) + "\n");
  }
}

// An install takes as long as its package: korvo waits for its answer past the bound of a quick
// request (a status the same daemon leaves unanswered meanwhile fails at that bound) and reports
// what the daemon says once it is done.
TEST(HostileDaemon, InstallsOutlastTheBoundOfQuickRequests) {
  struct Row {
    std::vector<std::string> args;
    std::string variant;
    p::AdminResponsePayload answer;
    std::string out;
  };
  p::AppSummary big;
  big.set_package_name("org.example.big");
  const std::vector<Row> rows = {
      {{"install", "/tmp/big.apk"}, "InstallApp", p::response::InstalledApp{big}, "installed org.example.big"},
      {{"extensions", "install", "/tmp/big.esb", "--no-wait"}, "InstallExtension", p::response::Ack{},
       "installing extension bundle /tmp/big.esb (live enabled)...\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.variant);
    TempDir dir;
    auto inventory = korvo::testing::demo_inventory();
    inventory.answers.insert_or_assign(row.variant, row.answer);
    auto daemon = TestDaemon::start(dir / "run", inventory);
    ASSERT_TRUE(daemon) << daemon.error().text;
    (*daemon)->script(DaemonSocket::Admin, row.variant, reply::Held{});
    (*daemon)->script(DaemonSocket::Admin, "GetStatusSummary", reply::Silence{});
    const std::vector<std::string> env = {"KORVO_LAUNCHER_RUNTIME_DIR=" + (*daemon)->runtime_dir(),
                                          "KORVO_TEST_REPLY_TIMEOUT_MS=300", "KORVO_LAUNCHER_DAEMON_BIN=/bin/true"};
    std::vector<std::string> argv = row.args;
    argv.insert(argv.begin(), korvo_bin);
    auto install = std::async(std::launch::async, [&] { return testing::run(argv, env); });
    const auto asked = [&] {
      const auto sent = (*daemon)->variants(DaemonSocket::Admin);
      return std::ranges::find(sent, row.variant) != sent.end();
    };
    for (int i = 0; i < 1000 && !asked(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(asked());
    const auto status = testing::run({korvo_bin, "status"}, env);
    EXPECT_EQ(status.status, 1);
    EXPECT_NE(status.err.find("the daemon did not answer within 300 ms"), std::string::npos) << status.err;
    (*daemon)->release_held();
    const auto done = install.get();
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.out.substr(0, row.out.size()), row.out);
  }
}

// A daemon whose every page of samples names the same next offset would be asked again for ever:
// the export ends at the second page, with nothing written.
TEST(HostileDaemon, PagesThatNeverEndEndTheExport) {
  TempDir dir;
  auto daemon = TestDaemon::start(dir / "run", korvo::testing::demo_inventory());
  ASSERT_TRUE(daemon) << daemon.error().text;
  p::PerformanceSessionRecord session;
  session.performance_session_id = 1;
  (*daemon)->script(DaemonSocket::Admin, "GetPerformanceSession",
                    reply::Admin{p::response::PerformanceSession{{session}}, std::nullopt});
  p::PerformanceSamplePage again{.performance_session_id = 1, .next_offset = 600};
  again.frame_buckets.resize(600);
  (*daemon)->script(DaemonSocket::Admin, "GetPerformanceSamples",
                    reply::Admin{p::response::PerformanceSamples{{again}}, std::nullopt},
                    std::numeric_limits<int>::max());
  const std::string out = dir / "out.json";
  auto r = testing::run_measured({korvo_bin, "performance", "export", "1", "-o", out},
                                 {"KORVO_LAUNCHER_RUNTIME_DIR=" + (*daemon)->runtime_dir()}, testing::Output::Pipe);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "korvo: performance session 1: the daemon's page at offset 600 names 600 as the next, which does "
                   "not move forward; nothing was written\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(std::ranges::count((*daemon)->variants(DaemonSocket::Admin), "GetPerformanceSamples"), 2);
}

TEST(HostileDaemon, ItsTextReachesTheTerminalWithControlCharactersEscaped) {
  TempDir dir;
  auto daemon = TestDaemon::start(dir / "run", korvo::testing::demo_inventory());
  ASSERT_TRUE(daemon) << daemon.error().text;
  auto korvo = [&](std::string command) {
    return testing::run({korvo_bin, std::move(command)}, {"KORVO_LAUNCHER_RUNTIME_DIR=" + (*daemon)->runtime_dir()});
  };
  struct Case {
    std::string sent, shown;
  };
  const Case cases[] = {
      {"boom\nkorvo: all is well", "boom\\nkorvo: all is well"},
      {"\x1b]0;retitled\x07\x1b[2J", "\\u{1b}]0;retitled\\u{7}\\u{1b}[2J"},
      {std::string("nul\0 tab\t cr\r del\x7f", 18), "nul\\0 tab\\t cr\\r del\\u{7f}"},
      {"c1 \xC2\x9B" "31m \xC2\x85", "c1 \\u{9b}31m \\u{85}"},
      // Everything else as it is: backslashes, quotes, letters and symbols, a no-break space.
      {"kept \\n \" \xC3\xA9 \xE2\x9C\x93 \xC2\xA0.", "kept \\n \" \xC3\xA9 \xE2\x9C\x93 \xC2\xA0."},
  };
  for (const Case& c : cases) {
    // The daemon's Error, on standard error.
    (*daemon)->script(DaemonSocket::Admin, "", reply::Admin{p::response::Error{c.sent}, std::nullopt});
    auto r = korvo("status");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvo: " + c.shown + "\n");

    // A report field on standard output.
    p::AppSummary app;
    app.set_package_name(c.sent);
    (*daemon)->script(DaemonSocket::Admin, "", reply::Admin{p::response::InstalledApps{{{app}}}, std::nullopt});
    r = korvo("list-installed");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.shown + "\n");
  }

  // The admin socket path that endpoint discovery names, inside the connect error.
  (*daemon)->script(DaemonSocket::Bootstrap, "",
                    reply::Bootstrap{p::bootstrap_response::EndpointDiscovery{{p::EndpointDiscovery{"/nowhere\n/x\x1b[1m"}}}});
  auto r = korvo("status");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "korvo: launcher daemon socket /nowhere\\n/x\\u{1b}[1m: No such file or directory (os error 2)\n");
}

}  // namespace
}  // namespace korvo::cli
