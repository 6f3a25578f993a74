/*
 * Runs the logcat command against a small log service on a Unix socket and checks the printed
 * lines, the accepted arguments and the error texts. A test starts a LogService in a temporary
 * directory, points KORVO_LOG_SOCKET there and calls logcat, which captures standard output around
 * run_logcat. The service accepts one connection and its destructor joins the thread, so a test
 * that starts one has to connect to it or it hangs. The socket file is unlinked between rounds so
 * that the next service can bind the same path.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "korvo/testing/scratch.hpp"
#include "korvo/transport/unix_socket.hpp"
#include "logcat.hpp"

namespace korvo::cli {
namespace {

using korvo::testing::ScopedEnv;
using korvo::testing::TempDir;
using Args = std::vector<std::string>;

// Puts the body's length in front as four bytes, lowest first: a body of 300 bytes (0x012C) starts
// with 2C 01 00 00.
std::string frame(std::string_view body) {
  std::uint32_t n = static_cast<std::uint32_t>(body.size());
  std::string out{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
  return out + std::string(body);
}

// A log service of one connection: it sends its bytes (one at a time, `drip` apart, when given),
// then waits until the client hangs up.
class LogService {
 public:
  // Listens before the thread starts, so a client can connect as soon as the constructor returns,
  // even if accept has not been reached.
  LogService(const std::string& directory, std::string bytes, std::chrono::milliseconds drip = {}) {
    auto listener = transport::listen_unix_stream(directory + "/logcat.sock");
    EXPECT_TRUE(listener) << listener.error().text;
    thread_ = std::thread([listener = std::move(*listener), bytes = std::move(bytes), drip] {
      UniqueFd client(::accept(listener.get(), nullptr, nullptr));
      if (!client) return;
      if (drip.count() == 0 && !bytes.empty()) (void)!::write(client.get(), bytes.data(), bytes.size());
      for (std::size_t i = 0; drip.count() > 0 && i < bytes.size(); ++i) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would end the whole test process once the client gives up.
        if (::send(client.get(), &bytes[i], 1, MSG_NOSIGNAL) != 1) return;  // the client has gone
        std::this_thread::sleep_for(drip);  // the pace of a hostile service, not a wait for an event
      }
      // Keeps the connection open after the last byte, so a client short of data meets a stall and
      // its time-out, not an end of file. The read returns 0 when the client closes.
      char c;
      while (::read(client.get(), &c, 1) > 0) {
      }
    });
  }
  ~LogService() { thread_.join(); }

 private:
  std::thread thread_;
};

struct Run {
  Status status;
  std::string out;
};

Run logcat(const Args& args, LogcatOptions options = {}) {
  ::testing::internal::CaptureStdout();
  // The status is kept in a local so that the command has finished before the captured output is
  // collected.
  Status st = run_logcat(args, options);
  return {std::move(st), ::testing::internal::GetCapturedStdout()};
}

// Covers both record forms, objects and a positional array, with an empty tag in the second record
// and no pid or tid in the third.
constexpr std::string_view batch = R"([
  {"timestamp_ms":0,"source":"system","level":"Warn","message":"down","pid":42,"tid":7,"tag":"Net"},
  {"timestamp_ms":1700000000123,"source":"app","level":"Info","message":"a \"quoted\"\tmessage","pid":1234567,"tid":1,"tag":""},
  {"timestamp_ms":951782400000,"source":"kernel","level":"Fatal","message":"","tag":"boot"},
  [5,"x","Verbose","v",12345,54321,"T"]
])";

// Times are UTC without the year: 951782400000 is 29 February 2000. An empty tag gives way to the
// source (app), and a pid or tid left out prints as 0.
constexpr std::string_view batch_lines =
    "01-01 00:00:00.000    42     7 W Net: down\n"
    "11-14 22:13:20.123 1234567     1 I app: a \"quoted\"\tmessage\n"  // unchanged: not a terminal
    "02-29 00:00:00.000     0     0 F boot: \n"
    "01-01 00:00:00.005 12345 54321 V T: v\n";

TEST(Logcat, DumpsOneBatch) {
  TempDir dir;
  for (std::string value : {dir.str(), dir.str() + "/"}) {
    for (Args args : {Args{}, Args{"-d"}, Args{"-d", "-d"}, Args{"-d", "-c"}, Args{"-c", "-d"}}) {
      // Each round needs its own service, because one serves a single connection.
      LogService service(dir.str(), frame(batch));
      ScopedEnv env;
      env.set("KORVO_LOG_SOCKET", value);
      auto run = logcat(args);
      ASSERT_TRUE(run.status) << run.status.error().text;
      EXPECT_EQ(run.out, batch_lines);
      ::unlink((dir / "logcat.sock").c_str());
    }
  }
  LogService service(dir.str(), frame(" [ ] \n"));
  ScopedEnv env;
  env.set("KORVO_LOG_SOCKET", dir.str());
  auto run = logcat({});
  EXPECT_TRUE(run.status);
  EXPECT_EQ(run.out, "");
}

TEST(Logcat, ClearDoesNothing) {
  ScopedEnv env;
  // A dump without the variable has no socket path and fails, so success here shows that -c alone
  // does not need one.
  env.unset("KORVO_LOG_SOCKET");
  for (Args args : {Args{"-c"}, Args{"-c", "-c"}}) {
    auto run = logcat(args);
    EXPECT_TRUE(run.status);
    EXPECT_EQ(run.out, "");
  }
}

TEST(Logcat, ArgumentsAndSocketPath) {
  struct Case {
    Args args;
    std::string error;
  } refused[] = {
      {{"-d", "-d", "-c"}, "unsupported logcat arguments: -d -d -c"},
      {{"-c", "-c", "-d"}, "unsupported logcat arguments: -c -c -d"},
      {{"-D"}, "unsupported logcat arguments: -D"},
      {{"-d", "-s", "Tag"}, "unsupported logcat arguments: -d -s Tag"},
      {{""}, "unsupported logcat arguments: "},
  };
  // Two flags are the limit even when each is known, and an empty string counts as an argument,
  // not as none. The message repeats the arguments in the order given.
  for (const auto& c : refused) {
    auto action = logcat_action(c.args);
    ASSERT_FALSE(action);
    EXPECT_EQ(action.error().text, c.error);
  }
  EXPECT_EQ(logcat_socket_path("/run/logs"), "/run/logs/logcat.sock");
  EXPECT_EQ(logcat_socket_path("/run/logs/"), "/run/logs/logcat.sock");
  EXPECT_EQ(logcat_socket_path(" /run/logs "), " /run/logs /logcat.sock");  // used untrimmed
  EXPECT_EQ(logcat_socket_path(std::nullopt).error().text, "KORVO_LOG_SOCKET is not set for sandboxed logcat access");
  EXPECT_EQ(logcat_socket_path("   ").error().text, "KORVO_LOG_SOCKET must not be empty");
  // Blank includes Unicode white space: U+3000 is the ideographic space.
  EXPECT_EQ(logcat_socket_path("\u3000\n").error().text, "KORVO_LOG_SOCKET must not be empty");
  EXPECT_EQ(logcat_socket_path("").error().text, "KORVO_LOG_SOCKET must not be empty");
}

TEST(Logcat, FailuresPrintNothing) {
  TempDir dir;
  ScopedEnv env;
  env.set("KORVO_LOG_SOCKET", dir.str());
  const std::string path = dir / "logcat.sock";
  LogcatOptions quick{std::chrono::milliseconds(300)};
  const std::string late = "the log service at " + path + " sent no whole batch within 300 ms";

  auto missing = logcat({"-d"});
  EXPECT_EQ(missing.status.error().text, "connect " + path + ": No such file or directory (os error 2)");

  struct Case {
    std::string bytes;
    std::string error;
    std::chrono::milliseconds drip{};
  } cases[] = {
      // Nothing at all: the receive time-out's own error. A batch begun and not whole in time:
      // the bound's.
      {"", "read logcat records: Resource temporarily unavailable (os error 11)"},
      {frame(batch).substr(0, 40), "read logcat records: " + late},
      // Each byte well within the bound, the whole batch far beyond it.
      {frame(batch), "read logcat records: " + late, std::chrono::milliseconds(50)},
      {std::string("\x01\x00\x00\x10", 4), "read logcat records: frame length 268435457 exceeds 268435456"},
      {frame(R"([{"timestamp_ms":0}])"), "read logcat records: missing field `source` at line 1 column 19"},
      {frame("[] []"), "read logcat records: trailing characters at line 1 column 4"},
  };
  // At 50 ms a byte the 300 ms bound passes after about six bytes, though no single gap comes near
  // it. The length bytes 01 00 00 10 read as 0x10000001, one more than the 268435456 allowed, and
  // are refused without any body being sent.
  for (const auto& c : cases) {
    LogService service(dir.str(), c.bytes, c.drip);
    auto run = logcat({}, quick);
    ASSERT_FALSE(run.status);
    EXPECT_EQ(run.status.error().text, c.error);
    EXPECT_EQ(run.out, "");
    ::unlink(path.c_str());
  }

  // The socket path comes to 5 + 100 + 12 = 117 bytes, more than the 108 a Unix socket address
  // holds on Linux. Only the start of the message is checked, up to the reason.
  std::string long_dir = "/tmp/" + std::string(100, 'l');
  env.set("KORVO_LOG_SOCKET", long_dir);
  auto too_long = logcat({});
  ASSERT_FALSE(too_long.status);
  EXPECT_TRUE(too_long.status.error().text.starts_with("connect " + long_dir + "/logcat.sock: "))
      << too_long.status.error().text;
}

}  // namespace
}  // namespace korvo::cli
