// The app grid as the list grows: 30, 500 and 5,000 apps (generated tiles) on the shown root
// window, offscreen, one process.
// - keys: a key press to the frame that shows it, Right and Left taking turns (the selection moves
//   along a row) and Down and Up taking turns (the view scrolls a row each time); goal: at 500 and
//   5,000 apps as quick as at 30 (the ratios printed last, target at most 1.25x);
// - memory: the resident size the grid adds once shown, in a fresh process per size (this
//   program run again with --grid-rss N); goal: growing with the rows on the screen, not with
//   the list;
// - the longest UI stall while 10,000 run-state notifications (ten rounds of all 500 apps of the
//   grid stopping, then exited, over about two seconds) reach the launcher as the shell-event
//   reader applies them: the
//   longest gap between two turns of the UI thread's event loop; goal: under 100 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app_workers.hpp"
#include "child.hpp"
#include "grid_apps.hpp"
#include "kept.hpp"
#include "korvo/protocol/notifications.hpp"
#include "launcher_window.hpp"
#include "shell_events.hpp"
#include "time_ratio.hpp"
#include "ui_platform.hpp"
#include "ui_thread.hpp"
#include "write_groups.hpp"

namespace {

namespace p = korvo::protocol;
namespace l = korvo::launcher;

std::string self_path;

// The root window shown, posting to the UI thread open, and its frames counted.
struct Shown {
  std::unique_ptr<l::LauncherWindow> root;
  l::WeakWindow weak;
  QObject context;
  QQuickWindow* window = nullptr;
  std::atomic<int> frames{0};

  Shown() {
    auto made = l::launcher_window_new();
    if (!made) throw std::runtime_error(made.error().text);
    root = std::move(*made);
    weak = l::WeakWindow(root.get());
    l::ui_thread::open(&context);
    window = l::launcher_window_window(*root);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++frames; }, Qt::DirectConnection);
    window->resize(1280, 800);
    window->show();
    window->requestActivate();
    settle();
  }
  ~Shown() { l::ui_thread::close(); }

  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Until a frame has been drawn after the call.
  void next_frame() {
    const int at = frames.load();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (frames.load() <= at) {
      if (std::chrono::steady_clock::now() > end) throw std::runtime_error("no frame came");
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }
  // The grid given `count` apps, shown, the first row's first tile selected from the keyboard.
  void show_apps(int count) {
    auto plain = std::make_shared<l::LauncherAppState>();
    l::AppGridPublication publication;
    for (int i = 0; i < count; ++i)
      publication.entries.push_back({.package_name = fmt::format("org.example.app{:04}", i),
                                     .display_name = fmt::format("App {:04}", i),
                                     .initial = "A",
                                     .accent_colour = l::default_accent});
    l::post_app_grid(plain, weak, std::move(publication));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    while (root->app_grid_rows_model().rows().size() != std::size_t(count)) {
      if (std::chrono::steady_clock::now() > end) throw std::runtime_error("the grid was not published");
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    next_frame();
    settle();
  }
  void clear() {
    l::LauncherAppState empty;
    l::apply_app_grid(*root, empty, {});
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (QQmlEngine* engine = qmlEngine(root.get())) engine->collectGarbage();
    settle();
  }
};

Shown& shown() {
  static Shown& made = korvo::bench::keep<Shown>();
  return made;
}

// A press and release of the key, to the frame drawn after the selection it made.
double key_to_frame(Shown& window, Qt::Key key) {
  const int selected = window.root->selected_app_index();
  const auto start = std::chrono::steady_clock::now();
  QTest::keyClick(window.window, key);
  if (window.root->selected_app_index() == selected) throw std::runtime_error("the key selected nothing");
  window.next_frame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void keys(benchmark::State& state, Qt::Key forth, Qt::Key back) {
  const int count = int(state.range(0));
  Shown& window = shown();
  window.clear();
  window.show_apps(count);
  // The third row: Up stays in the grid, and Down and Up scroll with a few rows above.
  const int columns = std::max(1, (1280 - 288 - 64 + 22) / 170);
  window.root->set_focus_zone(1);
  window.root->set_selected_app_index(std::min(count - 2, 2 * columns));
  window.settle();
  bool ahead = false;
  for (auto _ : state) {
    ahead = !ahead;
    state.SetIterationTime(key_to_frame(window, ahead ? forth : back));
  }
}
void keys_along_a_row(benchmark::State& state) { keys(state, Qt::Key_Right, Qt::Key_Left); }
void keys_between_rows(benchmark::State& state) { keys(state, Qt::Key_Down, Qt::Key_Up); }
BENCHMARK(keys_along_a_row)->Arg(30)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(20)->Repetitions(5);
BENCHMARK(keys_between_rows)->Arg(30)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(20)->Repetitions(5);

long rss_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

// In the program run again: the resident size the grid of `count` apps adds to the shown window.
int grid_rss(int count) {
  Shown window;
  window.show_apps(1);
  const long before = rss_kib();
  window.show_apps(count);
  window.settle();
  std::printf("grown %ld\n", rss_kib() - before);
  std::fflush(stdout);
  return 0;
}

void memory(benchmark::State& state) {
  const int count = int(state.range(0));
  long grown = 0;
  for (auto _ : state) {
    l::testing::Child run(self_path, {"--grid-rss", std::to_string(count)}, {{"QT_QPA_PLATFORM", "offscreen"}});
    if (!run.wait_for_line("grown ", std::chrono::seconds(600))) {
      state.SkipWithError(("no size came: " + run.output()).c_str());
      return;
    }
    const std::string& out = run.output();
    grown = std::stol(out.substr(out.rfind("grown ") + 6));
  }
  state.counters["grid_KiB"] = double(grown);
  state.counters["KiB_per_app"] = double(grown) / count;
}
BENCHMARK(memory)->Arg(30)->Arg(500)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// 10,000 notifications applied from a thread of their own, as the shell-event reader applies
// them, on a 500-app grid; the longest gap between two turns of the UI thread's loop.
void notification_stall(benchmark::State& state) {
  constexpr int app_count = 500;
  constexpr int notifications = 10000;
  Shown& window = shown();
  window.clear();
  double longest = 0;
  for (auto _ : state) {
    auto shared = std::make_shared<l::LauncherAppState>();
    shared->installed_apps.set(korvo::bench::grid_apps(app_count, nullptr));
    shared->app_lists_known = true;
    l::publish_app_grid(shared, window.weak);
    const auto until = [&](const std::function<bool()>& done) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (!done()) {
        if (std::chrono::steady_clock::now() > end) throw std::runtime_error("the grid did not settle");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      }
    };
    until([&] { return window.root->app_grid_rows_model().rows().size() == std::size_t(app_count); });
    window.settle();

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, gap = 0;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      gap = std::max(gap, now - last);
      last = now;
    });
    turns.start();
    std::atomic<bool> sent{false};
    std::thread reader([&] {
      // Rounds of every app stopping, then every app exited.
      for (int i = 0; i < notifications; ++i) {
        const std::string package = fmt::format("org.example.app{:03}", i % app_count);
        const p::AdminNotificationPayload payload =
            i / app_count % 2 == 0 ? p::AdminNotificationPayload{p::notification::RuntimeStopping{package, "d0"}}
                                   : p::AdminNotificationPayload{p::notification::RuntimeExited{package, "d0"}};
        l::apply_shell_notification(shared, window.weak, payload);
        // A daemon's flood as the reader meets it: a few a millisecond, over about two seconds.
        if (i % 5 == 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // The last one leaves a mark the grid shows once everything before it is in.
      l::apply_shell_notification(
          shared, window.weak, p::AdminNotificationPayload{p::notification::RuntimeStopping{"org.example.app000", "d0"}});
      sent = true;
    });
    until([&] {
      const auto& rows = window.root->app_grid_rows_model().rows();
      return sent.load() && !shared->grid_publication.busy() && !rows.empty() && rows[0].stopping;
    });
    window.next_frame();
    reader.join();
    turns.stop();
    longest = double(gap);
    state.SetIterationTime(double(clock.elapsed()) / 1000);
  }
  state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(notification_stall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  self_path = std::string(argv[0]);
  if (!l::ensure_ui_platform()) return 1;
  int code = 0;
  if (argc == 3 && std::string(argv[1]) == "--grid-rss") {
    code = grid_rss(std::atoi(argv[2]));
  } else {
    code = korvo::bench::run_time_ratio_benchmarks(
        argc, argv,
        {{"keys_along_a_row/30/iterations:20/repeats:5/manual_time_median",
          "keys_along_a_row/500/iterations:20/repeats:5/manual_time_median", "Right or Left, 500 apps / 30 apps", 1.25},
         {"keys_along_a_row/30/iterations:20/repeats:5/manual_time_median",
          "keys_along_a_row/5000/iterations:20/repeats:5/manual_time_median", "Right or Left, 5,000 apps / 30 apps",
          1.25},
         {"keys_between_rows/30/iterations:20/repeats:5/manual_time_median",
          "keys_between_rows/500/iterations:20/repeats:5/manual_time_median", "Down or Up, 500 apps / 30 apps", 1.25},
         {"keys_between_rows/30/iterations:20/repeats:5/manual_time_median",
          "keys_between_rows/5000/iterations:20/repeats:5/manual_time_median", "Down or Up, 5,000 apps / 30 apps",
          1.25}});
  }
  korvo::bench::release_kept();
  std::fflush(nullptr);
  std::_Exit(code);
}
