#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <deque>
#include <variant>

#include "korvo/support/log.hpp"
#include "shell_events.hpp"
#include "test_app.hpp"
#include "ui_thread.hpp"

namespace korvo::launcher {
namespace {

// A daemon scripted step by step; every call is recorded beside what the reader writes.
class ScriptedStream : public ShellEventStream {
 public:
  std::deque<Result<std::optional<std::string>>> subscriptions;
  std::deque<Status> reads;
  std::vector<std::string> calls;
  // The clock the reader sees: each read takes the next of these, each pause its own length.
  std::chrono::steady_clock::time_point now{};
  std::deque<std::chrono::milliseconds> read_times;
  std::vector<std::chrono::milliseconds> pauses;

  WaitClock clock() {
    return {[this] { return now; },
            [this](std::chrono::milliseconds pause) {
              now += pause;
              pauses.push_back(pause);
              calls.push_back("pause");
            }};
  }

  Result<std::optional<std::string>> subscribe() override {
    calls.push_back("subscribe");
    auto next = std::move(subscriptions.front());
    subscriptions.pop_front();
    return next;
  }
  Status next() override {
    calls.push_back("next");
    auto next = std::move(reads.front());
    reads.pop_front();
    if (!read_times.empty()) {
      now += read_times.front();
      read_times.pop_front();
    }
    return next;
  }
  void close() override { calls.push_back("close"); }
};

TEST(ShellEventReader, ResubscribesAfterABrokenStreamAndQuitsWhenTheDaemonIsGone) {
  ensure_offscreen_app();
  log::set_program_name("korvo-launcher-apps-ui");
  QObject context;
  ui_thread::open(&context);
  bool quit = false;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });

  ScriptedStream stream;
  stream.subscriptions = {std::optional<std::string>(), std::optional<std::string>("subscriptions are closed"),
                          std::unexpected(Error(ErrorKind::ConnectionRefused, "Connection refused"))};
  stream.reads = {Status{}, Status{}, std::unexpected(Error(ErrorKind::UnexpectedEof, "failed to fill whole buffer")),
                  std::unexpected(Error(ErrorKind::UnexpectedEof, "failed to fill whole buffer"))};

  ::testing::internal::CaptureStderr();
  read_shell_event_stream(stream, stream.clock());
  const std::string written = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(stream.calls, (std::vector<std::string>{"subscribe", "next", "next", "next", "pause", "close", "subscribe",
                                                    "next", "pause", "close", "subscribe"}));
  using ms = std::chrono::milliseconds;
  EXPECT_EQ(stream.pauses, (std::vector<ms>{ms(500), ms(1000)}));
  EXPECT_EQ(written,
            "korvo-launcher-ui: shell event stream ended: failed to fill whole buffer\n"
            "korvo-launcher-apps-ui: shell event subscription refused: subscriptions are closed\n"
            "korvo-launcher-ui: shell event stream ended: failed to fill whole buffer\n"
            "korvo-launcher-apps-ui: backend gone; closing the launcher UI\n");
  // The quit request reaches the event loop.
  // Bound to the test's context, so the guard never fires in a later test.
  QTimer::singleShot(5000, &context, [] { QCoreApplication::exit(1); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(quit);
  ui_thread::close();
}

// A stream that breaks as soon as it opens is asked for less and less often, the pause doubling
// to its cap, and the same ending is written once with its count; one that lasted starts the
// pause over.
TEST(ShellEventReader, BrokenStreamsBackOffToTheCapAndTheirLineIsCounted) {
  ensure_offscreen_app();
  log::set_program_name("korvo-launcher-apps-ui");
  QObject context;
  ui_thread::open(&context);
  using ms = std::chrono::milliseconds;
  const Status broken = std::unexpected(Error(ErrorKind::InvalidData, "unexpected shell event message: x"));
  ScriptedStream stream;
  for (int i = 0; i < 9; ++i) {
    stream.subscriptions.push_back(std::optional<std::string>());
    stream.reads.push_back(broken);
    stream.read_times.push_back(ms(0));
  }
  // One that lasted: a notification after half a minute, then the break.
  stream.subscriptions.push_back(std::optional<std::string>());
  stream.reads.insert(stream.reads.end(), {Status{}, broken});
  stream.read_times.insert(stream.read_times.end(), {shell_event_retry_cap, ms(0)});
  stream.subscriptions.push_back(std::unexpected(Error(ErrorKind::ConnectionRefused, "Connection refused")));

  log::count_repeated_lines(true);
  ::testing::internal::CaptureStderr();
  read_shell_event_stream(stream, stream.clock());
  log::count_repeated_lines(false);
  const std::string written = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(stream.pauses, (std::vector<ms>{ms(500), ms(1000), ms(2000), ms(4000), ms(8000), ms(16000), ms(30000),
                                            ms(30000), ms(30000), ms(500)}));
  EXPECT_EQ(written,
            "korvo-launcher-ui: shell event stream ended: unexpected shell event message: x\n"
            "korvo-launcher-ui: shell event stream ended: unexpected shell event message: x (repeated 9 times)\n"
            "korvo-launcher-apps-ui: backend gone; closing the launcher UI\n");
  ui_thread::close();
}

}  // namespace
}  // namespace korvo::launcher
