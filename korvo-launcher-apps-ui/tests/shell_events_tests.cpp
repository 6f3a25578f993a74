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
  std::vector<std::chrono::milliseconds> pauses;

  ::testing::internal::CaptureStderr();
  read_shell_event_stream(stream, [&](std::chrono::milliseconds pause) {
    pauses.push_back(pause);
    stream.calls.push_back("pause");
  });
  const std::string written = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(stream.calls, (std::vector<std::string>{"subscribe", "next", "next", "next", "pause", "close", "subscribe",
                                                    "next", "pause", "close", "subscribe"}));
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(2, std::chrono::milliseconds(500)));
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

}  // namespace
}  // namespace korvo::launcher
