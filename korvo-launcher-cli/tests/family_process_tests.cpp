// The built korvo, and copies of it named getprop and logcat, as programs.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "cli_process.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/support/file.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "korvo/transport/unix_socket.hpp"
#include "performance_format.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace fs = korvo::testing::fs;
using korvo::testing::TempDir;
using testing::korvo_bin;
using testing::bounded_wait;
using testing::run;

// The log socket's side: `count` connections, each answered with `body` as one frame.
std::thread serve_logcat_batches(int listener, std::string body, int count) {
  // A frame is the body's length in four bytes, lowest first, then the body: 300 bytes would begin
  // 2C 01 00 00. The thread owns its copy of the body but only borrows the listener, which must
  // stay open until the thread is joined.
  return std::thread([listener, body = std::move(body), count] {
    for (int i = 0; i < count; ++i) {
      // The connection is closed at the end of each pass. If accept fails, as it does once the
      // listener is shut down, the write to the invalid descriptor fails too and the loop runs
      // out, so the thread still ends.
      UniqueFd client(::accept(listener, nullptr, nullptr));
      auto n = static_cast<std::uint32_t>(body.size());
      std::string frame{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
      frame += body;
      (void)!::write(client.get(), frame.data(), frame.size());
    }
  });
}

// korvo behaves as getprop or logcat according to the name it is started under. The tests
// therefore run copies by path and pass no command word.
struct Personalities : ::testing::Test {
  TempDir dir;
  std::string getprop = dir / "getprop";
  std::string logcat = dir / "logcat";
  void SetUp() override {
    fs::copy_file(korvo_bin, getprop);
    fs::copy_file(korvo_bin, logcat);
  }
};

TEST_F(Personalities, GetpropListsTheWholeTable) {
  auto golden = read_file(KORVO_SOURCE_DIR "/korvo-launcher-cli/tests/golden/getprop-listing.txt");
  ASSERT_TRUE(golden);
  // The listing depends on these settings, so the golden file holds for just this combination;
  // change both together.
  const std::vector<std::string> env = {"KORVO_TIMEZONE=Europe/Paris", "KORVO_SELECTED_NATIVE_ABI=x86_64",
                                        R"(KORVO_DEVICE_IDENTITY_JSON=[["ro.product.model","Pixel 9"]])"};
  auto listing = run({getprop}, env);
  EXPECT_EQ(listing.status, 0) << listing.err;
  EXPECT_EQ(listing.out, *golden);
  EXPECT_EQ(listing.err, "");

  // The rows cover where a value comes from. A leading colon in TZ is dropped, and a
  // KORVO_TIMEZONE such as ../etc is passed over in favour of TZ. The default is used only for a
  // name that is not in the table. Names are case-sensitive, -x is looked up like any name, and an
  // unknown name without a default prints an empty line with status 0.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string out;
  } lookups[] = {
      {{"ro.product.model"}, env, "Pixel 9\n"},
      {{"ro.product.model"}, {}, "Korvo\n"},
      {{"persist.sys.timezone"}, {"TZ=:America/New_York"}, "America/New_York\n"},
      {{"persist.sys.timezone"}, {"KORVO_TIMEZONE=../etc", "TZ=Asia/Tokyo"}, "Asia/Tokyo\n"},
      {{"ro.arch"}, {"KORVO_SELECTED_NATIVE_ABI=arm64-v8a"}, "arm64-v8a\n"},
      {{"ro.product.cpu.abilist32", "fallback"}, {}, "\n"},  // present, and empty
      {{"no.such.name", "fallback"}, {}, "fallback\n"},
      {{"RO.PRODUCT.MODEL"}, {}, "\n"},
      {{"-x"}, {}, "\n"},
      {{""}, {}, "\n"},
  };
  for (const auto& c : lookups) {
    std::vector<std::string> argv = {getprop};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = run(argv, c.env);
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.args[0];
  }
}

TEST_F(Personalities, GetpropRefusals) {
  // The refusal applies wherever the flag stands, as the row with -Z in third place shows.
  const std::string type_query = "korvo: getprop property type and context queries are not supported\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-T"}, type_query},
      {{"a", "b", "-Z"}, type_query},
      {{"a", "b", "c", "d"}, "korvo: usage: getprop [NAME [DEFAULT]]\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {getprop};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // A refused query never builds the table, so a malformed identity says nothing.
    auto r = run(argv, {"KORVO_DEVICE_IDENTITY_JSON={"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // A lookup does build the table, so here the malformed identity, an empty text, is reported. It
  // is not fatal: the built-in model name is used and the status stays 0.
  auto warned = run({getprop, "ro.product.model"}, {"KORVO_DEVICE_IDENTITY_JSON="});
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.out, "Korvo\n");
  EXPECT_EQ(warned.err,
            "korvo-runtime[properties]: ignoring malformed KORVO_DEVICE_IDENTITY_JSON: EOF while parsing a value at "
            "line 1 column 0\n");
}

TEST_F(Personalities, LogcatPrintsTheBatchAndFailsOnOneLine) {
  // The listener must exist before logcat starts, or the connection would fail. KORVO_LOG_SOCKET
  // is given the directory, and logcat looks for logcat.sock inside it.
  auto listener = transport::listen_unix_stream(dir / "logcat.sock");
  ASSERT_TRUE(listener);
  const std::string body =
      R"([{"timestamp_ms":1700000000123,"source":"app","level":"Error","message":"boom\t\u001b[31m","pid":42,"tid":7,"tag":""}])";
  // One batch per connection: a pipe, then a terminal.
  std::thread service = serve_logcat_batches(listener->get(), body, 2);
  auto r = run({logcat, "-d"}, {"KORVO_LOG_SOCKET=" + dir.str()});
  EXPECT_EQ(r.status, 0) << r.err;
  // 1700000000123 ms is 14 November 2023, 22:13:20.123 in UTC. The pid and tid are each
  // right-aligned in five columns, and as the tag is empty the source, app, is shown in its place.
  EXPECT_EQ(r.out, "11-14 22:13:20.123    42     7 E app: boom\t\x1b[31m\n");  // the app's bytes
  // The same record on a terminal: the escape character is written out as text, since the terminal
  // would otherwise act on it, while the tab is kept.
  auto shown = testing::run_measured({logcat, "-d"}, {"KORVO_LOG_SOCKET=" + dir.str()}, testing::Output::Terminal);
  service.join();
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, "11-14 22:13:20.123    42     7 E app: boom\t\\u{1b}[31m\r\n");  // the terminal's line end

  // Clearing needs no socket: it succeeds although KORVO_LOG_SOCKET is not set.
  r = run({logcat, "-c"}, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // The socket is not set here either, yet the complaint is about the arguments, so they are
  // checked first.
  r = run({logcat, "-d", "-d", "-c"}, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "korvo: unsupported logcat arguments: -d -d -c\n");
  // A value of nothing but spaces counts as empty, which is a different error from a variable that
  // is not set.
  r = run({logcat}, {"KORVO_LOG_SOCKET=   "});
  EXPECT_EQ(r.err, "korvo: KORVO_LOG_SOCKET must not be empty\n");
  r = run({logcat}, {});
  EXPECT_EQ(r.err, "korvo: KORVO_LOG_SOCKET is not set for sandboxed logcat access\n");
}

// `korvo logs` writes each record's line as logcat writes it: the app's bytes into a pipe, on a
// terminal its control characters but tabs escaped, the tag's as the message's.
TEST_F(Personalities, KorvoLogsWritesTheLinesLogcatWrites) {
  const std::string body =
      R"([{"timestamp_ms":1700000000123,"source":"app","level":"Error","message":"boom\t\u001b[31m\r","pid":42,"tid":7,)"
      R"("tag":"Net\u001b]0;x\u0007"}])";
  // The same text is parsed for the daemon's answer and sent unparsed over the log socket. Both
  // programs thus get equal records, and any difference in their output comes from how they write
  // them.
  auto records = p::read_json_document<std::vector<p::LogRecord>>(body);
  ASSERT_TRUE(records);
  auto daemon = korvo::testing::TestDaemon::start(dir / "run");
  ASSERT_TRUE(daemon) << daemon.error().text;
  (*daemon)->script(korvo::testing::DaemonSocket::Admin, "GetLogs",
                    korvo::testing::reply::Admin{p::response::Logs{{*records}}, std::nullopt}, 2);
  auto listener = transport::listen_unix_stream(dir / "logcat.sock");
  ASSERT_TRUE(listener);
  std::thread service = serve_logcat_batches(listener->get(), body, 2);
  // The \r before the line end is the last character of the message. In the escaped form it
  // becomes the visible text \r, and the \r\n after that is the terminal's own line end.
  const std::string as_logged = "11-14 22:13:20.123    42     7 E Net\x1b]0;x\x07: boom\t\x1b[31m\r\n";
  const std::string escaped = "11-14 22:13:20.123    42     7 E Net\\u{1b}]0;x\\u{7}: boom\t\\u{1b}[31m\\r\r\n";
  for (testing::Output output : {testing::Output::Pipe, testing::Output::Terminal}) {
    SCOPED_TRACE(output == testing::Output::Pipe ? "a pipe" : "a terminal");
    auto from_logcat = testing::run_measured({logcat, "-d"}, {"KORVO_LOG_SOCKET=" + dir.str()}, output);
    auto from_korvo = testing::run_measured({korvo_bin, "logs"}, {"KORVO_LAUNCHER_RUNTIME_DIR=" + (dir / "run")}, output);
    EXPECT_EQ(from_logcat.status, 0) << from_logcat.err;
    EXPECT_EQ(from_korvo.status, 0) << from_korvo.err;
    // Comparing the two programs comes first; the check against the fixed text below then rules
    // out that both are wrong in the same way.
    EXPECT_EQ(from_korvo.out, from_logcat.out);
    EXPECT_EQ(from_korvo.out, output == testing::Output::Pipe ? as_logged : escaped);  // a terminal ends lines with \r\n
  }
  ::shutdown(listener->get(), SHUT_RDWR);  // a service whose client never came stops waiting for it
  service.join();
}

// The executor hands each family its command: one command of each, as a user runs it.
TEST(FamiliesFromTheCommandLine, EachFamilyAnswers) {
  TempDir dir;
  korvo::testing::DaemonInventory inventory;
  p::LauncherGraphicsPolicySettings graphics;
  graphics.global_render_resolution = p::RenderResolutionPolicy::AppControlled;
  inventory.answers["GetGraphicsPolicySettings"] = p::response::GraphicsPolicySettings{{graphics}};
  inventory.answers["ListInputProfiles"] = p::response::InputProfiles{};
  // An answer that holds no profile: the command turns it into a "was not found" error with status
  // 1, though the request itself succeeded.
  inventory.answers["GetInputProfile"] = p::response::InputProfile{};
  inventory.answers["GetSyntheticGamepadState"] = p::response::SyntheticGamepadState{};
  inventory.answers["ListExtensions"] = p::response::Extensions{};
  inventory.answers["SetExtensionLiveMode"] = p::response::Ack{};
  inventory.answers["GetPerformanceStatus"] = p::response::PerformanceStatus{};
  auto daemon = korvo::testing::TestDaemon::start(dir / "run", std::move(inventory));
  ASSERT_TRUE(daemon);

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"graphics", "show"}, 0, "global: default profile=host resolution=app\n", ""},
      {{"controls", "list"}, 0, "", ""},
      {{"controls", "show", "6f9619ff-8b86-d011-b42d-00c04fc964ff"},
       1,
       "",
       "korvo: input profile 6f9619ff-8b86-d011-b42d-00c04fc964ff was not found\n"},
      {{"synthetic-gamepads", "state"}, 0, "{\n  \"devices\": [],\n  \"rumble_records\": []\n}\n", ""},
      {{"extensions", "list"}, 0, "", ""},
      {{"extensions", "set-live", "demo", "off"}, 0, "demo live mode disabled\n", ""},
      {{"performance", "status"},
       0,
       "enabled=false\nactive_sessions=0\ndatabase_bytes=0/0\npersistence_suspended=false\ndetailed_session=-\n"
       "dropped_observations=0\n",
       ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {korvo_bin};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The / binds tighter than the +, so the path is joined first and then added to the variable's
    // name.
    auto r = run(argv, {"KORVO_LAUNCHER_RUNTIME_DIR=" + dir / "run"});
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[1];
  }
}

// korvo with its standard output on a pipe, left running.
struct Running {
  // Whoever holds this has to wait for the process: closing the pipe's end is automatic, ending or
  // reaping the child is not.
  pid_t pid = -1;
  UniqueFd out;
};

// The argument and environment arrays are built before the fork, so the child calls nothing but
// dup2, execve and _exit. After a fork in a process with several threads, allocating memory in the
// child could hang on a lock another thread held.
Running start_korvo(std::vector<std::string> args, const std::vector<std::string>& env) {
  int fds[2];
  // Both ends close by themselves on exec. The copy that dup2 makes as descriptor 1 does not
  // inherit that flag, so the child keeps its standard output and no stray end of the pipe.
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  args.insert(args.begin(), korvo_bin);
  // These hold bare pointers into args and env_copy, so neither may change once its pointers are
  // collected; that is why the program's path goes in before.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy = env;
  for (auto& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  return {pid, UniqueFd(fds[0])};
}

// Reads to the end of the stream, which comes only when no write end is open any more: start_korvo
// closes the parent's, and the child's goes when it exits. A read error ends the loop as well,
// with what was read so far.
std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

TEST(PerformanceLiveProcess, AnInterruptEndsItWithStatusZero) {
  TempDir dir;
  auto daemon = korvo::testing::TestDaemon::start(dir / "run");
  ASSERT_TRUE(daemon);
  p::PerformanceLiveSnapshot snapshot;
  snapshot.session.emplace();
  snapshot.session->performance_session_id = 1;
  p::FramePerformanceBucket frame;
  // 60 frames in 1000 ms give fps=60.0, and the larger of the two intervals, 17000 microseconds,
  // gives p95_ms=17.00. The other figures are not set and print as N/A.
  frame.duration_ms = 1000;
  frame.frames_presented = 60;
  frame.present_intervals_us = {16000, 17000};
  snapshot.latest_frame = frame;
  (*daemon)->script(korvo::testing::DaemonSocket::Admin, "GetPerformanceLive",
                    korvo::testing::reply::Admin{p::response::PerformanceLive{{snapshot}}, std::nullopt}, 100);

  auto korvo = start_korvo({"performance", "live", "display-1"}, {"KORVO_LAUNCHER_RUNTIME_DIR=" + dir / "run"});
  // Discovery, then the first poll: by then the interrupt handler is in place.
  ASSERT_TRUE((*daemon)->wait_for_requests(2));
  ::kill(korvo.pid, SIGINT);
  auto status = bounded_wait(korvo.pid);  // its one line fits the pipe, so it is read afterwards
  ASSERT_TRUE(status) << status.error().text;
  // SIGINT's default action would end the process by signal and not with an exit status, so this
  // shows that the handler ran and the command left in its normal way.
  EXPECT_EQ(wait_status_text(*status), "exit status: 0");
  std::string out = read_all(korvo.out.get());
  EXPECT_EQ(out, "fps=60.0 p95_ms=17.00 cpu=N/A rss_mib=N/A gpu=N/A power_w=N/A temp_c=N/A\n");
  // Still just the discovery and the first poll: the interrupt ended the pause between polls
  // without one more request.
  EXPECT_EQ((*daemon)->requests().size(), 2u);
}

}  // namespace
}  // namespace korvo::cli
