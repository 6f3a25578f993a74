/*
 * Exercises the hand-over from worker threads to the UI thread, and the lock that shared state
 * sits behind. The first two cases open ui_thread on a context object, post closures and turn the
 * event loop by hand so that the closures get to run, then close it again, leaving the process
 * closed for the next case. The other two need no event loop: one catches what a throwing worker
 * writes to standard error, the other throws while holding a Guarded field and checks that later
 * access is refused.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app_state.hpp"
#include "korvo/testing/case_time.hpp"
#include "test_app.hpp"
#include "ui_thread.hpp"
#include "workers.hpp"

namespace korvo::launcher {
namespace {

// Runs the event loop until the predicate holds, for at most the bound.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto end = korvo::testing::wait_end(bound);
  // The predicate is asked before the clock, so a condition that already holds succeeds even when
  // the bound has passed.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

TEST(UiThread, WorkersPostToTheUiThreadThroughWeakHandles) {
  ensure_offscreen_app();
  auto context = std::make_unique<QObject>();
  ui_thread::open(context.get());
  auto target = std::make_unique<QObject>();
  const WeakHandle<QObject> weak(target.get());
  const auto ui = std::this_thread::get_id();

  // Starts as true, so the check for false below passes only if the worker has stored its own
  // result.
  std::atomic<bool> upgraded_off_thread = true;
  std::atomic<int> ran = 0;
  ASSERT_TRUE(start_worker([&, weak] {
    upgraded_off_thread = weak.upgrade() != nullptr;
    ui_thread::post([&, weak] {
      EXPECT_EQ(std::this_thread::get_id(), ui);
      EXPECT_NE(weak.upgrade(), nullptr);
      ++ran;
    });
  }));
  ASSERT_TRUE(spin_until([&] { return ran == 1; }));
  EXPECT_FALSE(upgraded_off_thread);

  // The object is gone by the time the closure runs: the closure finds nothing.
  std::atomic<bool> found = true;
  // Posted from the UI thread itself, the closure must still be queued: run inline, it would find
  // the target alive. `found` is stored before `ran` is raised, so seeing 2 means the result is
  // in.
  ASSERT_TRUE(ui_thread::post([&, weak] { found = weak.upgrade() != nullptr, ++ran; }));
  target.reset();
  ASSERT_TRUE(spin_until([&] { return ran == 2; }));
  EXPECT_FALSE(found);
  ui_thread::close();
}

// Workers that finish while the UI goes away must never reach the objects being released:
// closing waits for a post under way, and later posts are dropped unrun.
TEST(UiThread, ClosingRacesNoPost) {
  ensure_offscreen_app();
  for (int round = 0; round < 20; ++round) {
    auto context = std::make_unique<QObject>();
    ui_thread::open(context.get());
    std::atomic<bool> stop = false;
    std::atomic<int> refused = 0;
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
      posters.emplace_back([&] {
        // The posters go on through the close and the release of the context. A refusal can come
        // only after the close, so waiting for four of them proves that posts were tried on the
        // closed queue.
        while (!stop)
          if (!ui_thread::post([] {})) ++refused;
      });
    QCoreApplication::processEvents();
    ui_thread::close();
    context.reset();
    while (refused < 4) std::this_thread::yield();
    stop = true;
    for (auto& t : posters) t.join();
  }
  int ran = 0;
  EXPECT_FALSE(ui_thread::post([&] { ++ran; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 0);
}

TEST(Workers, AFailingBodyIsReportedAndEndsOnlyItsThread) {
  // Standard error goes to a pipe for the test's length.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const int saved = dup(2);
  dup2(pipe_fds[1], 2);
  // Descriptor 2 now holds the write end, and the worker shares it because descriptors belong to
  // the process.
  close(pipe_fds[1]);
  ASSERT_TRUE(start_worker([] { throw std::runtime_error("boom"); }));
  std::string written;
  char buffer[256];
  // A read may return part of the message, so the pieces are joined until the line is complete.
  while (written.find('\n') == std::string::npos) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    written.append(buffer, std::size_t(n));
  }
  dup2(saved, 2);
  close(saved);
  close(pipe_fds[0]);
  EXPECT_NE(written.find("fatal internal error: worker thread failed: boom\n"), std::string::npos) << written;
}

TEST(Guarded, AThreadFailingUnderTheLockPoisonsTheField) {
  Guarded<std::set<std::string>> packages;
  EXPECT_TRUE(packages.with([](auto& set) { set.insert("a"); }));
  EXPECT_THROW(packages.with([](auto& set) {
    set.insert("b");
    throw std::runtime_error("half done");
  }),
               std::runtime_error);
  // The throw left "b" inserted and the update half done, so reading, replacing and changing the
  // set must all fail from here on.
  EXPECT_FALSE(packages.get());
  EXPECT_FALSE(packages.set({}));
  EXPECT_FALSE(packages.with([](auto&) { ADD_FAILURE() << "ran on a poisoned field"; }));
  Guarded<bool> flag(true);
  EXPECT_TRUE(read_flag(flag));
}

}  // namespace
}  // namespace korvo::launcher
