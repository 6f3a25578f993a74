// Publishing a 500-app grid with 500 distinct PNG icons on the shown root window, to the frame
// that shows it. Cold: the first publication (both icon caches empty), beside the floor of the
// same 500 load_icon calls alone; target at most 1.3 times. Warm: a republication with the icons
// unchanged (one tile's run state flips, so a frame is due), beside the floor of the same 500 rows
// of text without icons set on the same grid; target at most 2 times. Offscreen, one process;
// the repetitions of all four cases take turns (each sets up its own grid) and medians compare.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_workers.hpp"
#include "grid_apps.hpp"
#include "kept.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/ui_common/icon.hpp"
#include "launcher_window.hpp"
#include "time_ratio.hpp"
#include "ui_platform.hpp"
#include "ui_thread.hpp"
#include "write_groups.hpp"

namespace {

namespace p = korvo::protocol;
namespace l = korvo::launcher;

constexpr int app_count = 500;

// Icons as installed packages ship them: 192 px, every one its own picture.
korvo::bench::GridIcons& icons() {
  static auto& made = korvo::bench::keep<korvo::bench::GridIcons>(app_count, 192, [](int i, int x, int y) {
    return QColor((i * 37 + x) % 256, (i * 91 + y) % 256, (i * 13 + x + y) % 256);
  });
  return made;
}

std::vector<p::AppSummary> apps(bool with_icons) {
  return korvo::bench::grid_apps(app_count, with_icons ? &icons() : nullptr);
}

// The root window shown, posting to the UI thread open, and its frames counted.
struct Shown {
  std::unique_ptr<l::LauncherWindow> root;
  l::WeakWindow weak;
  QObject context;
  std::atomic<int> frames{0};
  int changed_at = -1;  // the frame count when the grid's model last changed

  Shown() {
    auto made = l::launcher_window_new();
    if (!made) throw std::runtime_error(made.error().text);
    root = std::move(*made);
    weak = l::WeakWindow(root.get());
    l::ui_thread::open(&context);
    QQuickWindow* window = l::launcher_window_window(*root);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++frames; }, Qt::DirectConnection);
    auto& model = root->app_grid_rows_model();
    const auto changed = [this] { changed_at = frames.load(); };
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &context, changed);
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context, changed);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context, changed);
    window->show();
    settle();
  }
  ~Shown() { l::ui_thread::close(); }

  // Until the grid's first row reads `running` and a frame has been drawn since the model changed.
  void until_shown(bool running) {
    changed_at = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      const auto& rows = root->app_grid_rows_model().rows();
      const bool applied = rows.size() == std::size_t(app_count) && rows[0].running == running;
      if (applied && changed_at >= 0 && frames.load() > changed_at) return;
    }
    throw std::runtime_error("the grid's frame did not come");
  }
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // The grid empty and its tiles gone, as before a first publication: the tiles a running event
  // loop would have deleted, and the script heap's garbage of them collected.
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
  static Shown made;
  return made;
}

std::vector<p::RunningAppSummary> running_first(bool running) {
  if (!running) return {};
  return {{.package_name = "org.example.app000", .display_session_id = "d0"}};
}

void load_icon_floor(benchmark::State& state) {
  const auto& paths = icons().paths;
  for (auto _ : state)
    for (const std::string& path : paths) benchmark::DoNotOptimize(korvo::ui_common::load_icon(path));
}
BENCHMARK(load_icon_floor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(11);

void cold_publish(benchmark::State& state) {
  Shown& window = shown();
  for (auto _ : state) {
    state.PauseTiming();
    window.clear();
    auto fresh = std::make_shared<l::LauncherAppState>();
    fresh->installed_apps.set(apps(true));
    fresh->running_apps.set(running_first(true));
    state.ResumeTiming();
    l::publish_app_grid(fresh, window.weak);
    window.until_shown(true);
  }
}
BENCHMARK(cold_publish)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(11);

// The same rows of text, without icons, published on the same grid.
void plain_rows_floor(benchmark::State& state) {
  Shown& window = shown();
  window.clear();
  auto plain = std::make_shared<l::LauncherAppState>();
  plain->installed_apps.set(apps(false));
  const auto post = [&](bool running) {
    l::AppGridPublication publication;
    for (int i = 0; i < app_count; ++i)
      publication.entries.push_back({.package_name = fmt::format("org.example.app{:03}", i),
                                     .display_name = fmt::format("App {:03}", i),
                                     .running = i == 0 && running,
                                     .initial = "A",
                                     .accent_colour = l::default_accent});
    l::post_app_grid(plain, window.weak, std::move(publication));
    window.until_shown(running);
  };
  // Shown once untimed, as the warm case's grid is: each round then republishes it.
  post(false);
  bool running = false;
  for (auto _ : state) {
    running = !running;
    post(running);
  }
}
BENCHMARK(plain_rows_floor)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(10);

void warm_publish(benchmark::State& state) {
  Shown& window = shown();
  window.clear();
  auto warm = std::make_shared<l::LauncherAppState>();
  warm->installed_apps.set(apps(true));
  l::publish_app_grid(warm, window.weak);
  window.until_shown(false);
  bool running = false;
  for (auto _ : state) {
    running = !running;
    warm->running_apps.set(running_first(running));
    l::publish_app_grid(warm, window.weak);
    window.until_shown(running);
  }
}
BENCHMARK(warm_publish)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!l::ensure_ui_platform()) return 1;
  const int code = korvo::bench::run_interleaved_time_ratio_benchmarks(
      argc, argv,
      {{"load_icon_floor/iterations:1/repeats:11_median", "cold_publish/iterations:1/repeats:11_median",
        "500 icons, first publication / load_icon alone", 1.3},
       {"plain_rows_floor/min_time:0.300/repeats:10_median", "warm_publish/min_time:0.300/repeats:10_median",
        "500 icons, unchanged republication / the same rows without icons", 2.0}});
  // The shown window is a static of the cases: it must not outlive Qt in the exit handlers.
  korvo::bench::release_kept();
  std::fflush(nullptr);
  std::_Exit(code);
}
