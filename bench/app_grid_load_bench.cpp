// The app grid with 500 apps, each with an icon of its own (500 distinct 512 x 512 PNGs), against
// the tests' daemon running as a program of its own:
// - start-up: exec to the frame on which the grid's visible tiles show their icons (a frame
//   watcher reads their pixels off the X server), beside exec to the first frame of the launcher
//   with no app; target at most 2 times (the rounds of both take turns, medians compared);
// - the idle tick: the CPU time of one refresh tick with nothing changed, the grid shown (the
//   launcher's own code on an offscreen window in this process, the daemon's CPU not counted);
//   goal at most 1 ms;
// - memory per tile: the launcher's resident size with the 500 tiles made, less its size with no
//   app, per tile; with icons and with generated tiles, on the OpenGL and the software renderers.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app_workers.hpp"
#include "grid_apps.hpp"
#include "child.hpp"
#include "grid_places.hpp"
#include "kept.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/responses.hpp"
#include "korvo/testing/scratch.hpp"
#include "launcher_window.hpp"
#include "private_display.hpp"
#include "startup.hpp"
#include "time_ratio.hpp"
#include "ui_platform.hpp"
#include "ui_thread.hpp"
#include "x11.hpp"

namespace {

namespace p = korvo::protocol;
namespace l = korvo::launcher;
using l::testing::Child;
using l::testing::Env;
using l::testing::GridPlaces;

constexpr int app_count = 500;

// Red leads in every icon, so a shown icon is told from the page and from a generated tile.
korvo::bench::GridIcons& icons() {
  static auto& made = korvo::bench::keep<korvo::bench::GridIcons>(app_count, 512, [](int i, int x, int y) {
    return QColor(190 + (x + i) % 60, (y + 3 * i) % 70, (x * y + i) % 50);
  });
  return made;
}

std::vector<p::AppSummary> apps(bool with_icons) {
  return korvo::bench::grid_apps(app_count, with_icons ? &icons() : nullptr);
}

// The tests' daemon as a program, answering ListInstalledApps with the apps given.
class Daemon {
 public:
  explicit Daemon(const std::vector<p::AppSummary>& installed) {
    const p::AdminResponsePayload answer = p::response::InstalledApps{{installed}};
    const std::string answer_file = scratch_.str() + "/installed.json";
    std::ofstream(answer_file) << p::to_json(answer);
    child_.emplace(KORVO_TEST_DAEMON_BIN,
                   std::vector<std::string>{"--runtime-dir", run(), "--answer", "ListInstalledApps", "@" + answer_file},
                   Env{});
    for (int i = 0; i < 2000 && !std::filesystem::exists(run() + "/launcher-bootstrap.sock"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!std::filesystem::exists(run() + "/launcher-bootstrap.sock")) {
      child_->wait_exit(std::chrono::seconds(1));
      throw std::runtime_error("the test daemon does not start: " + child_->output());
    }
  }
  std::string run() const { return scratch_.str() + "/run"; }

 private:
  korvo::testing::TempDir scratch_;
  std::optional<Child> child_;
};

// The display the test command exports, or an Xvfb of the benchmark's own, and a connection to it.
class Display {
 public:
  Display() {
    if (const char* shared = std::getenv("KORVO_TEST_X11_DISPLAY"); shared && *shared) {
      name_ = shared;
    } else {
      own_.emplace();
      name_ = own_->name();
    }
    x11_ = std::make_unique<l::testing::X11>(name_);
  }
  const std::string& name() const { return name_; }
  l::testing::X11& x11() { return *x11_; }

 private:
  std::string name_;
  std::optional<l::testing::PrivateDisplay> own_;
  std::unique_ptr<l::testing::X11> x11_;
};

Display& display() {
  static Display& d = korvo::bench::keep<Display>();
  return d;
}

Env launcher_env(const Daemon& daemon, bool software = false) {
  Env env{{"DISPLAY", display().name()},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"QT_QPA_PLATFORM", std::nullopt},
          {"KORVO_LAUNCHER_REPORT_FIRST_FRAME", "1"},
          {"KORVO_ERROR_TRACKING_DSN", ""},
          {"KORVO_LAUNCHER_RUNTIME_DIR", daemon.run()}};
  // OpenGL where it is Mesa's software rasteriser (Xvfb's) only in a tests' build, which keeps it
  // on request (KORVO_LAUNCHER_RENDERER_ENV_OVERRIDE).
  if (software) env["QT_QUICK_BACKEND"] = "software";
  else env["KORVO_LAUNCHER_ALLOW_SOFTWARE_OPENGL"] = "1";
  return env;
}

bool red_icon(std::optional<std::uint32_t> rgb) {
  if (!rgb) return false;
  const int r = int(*rgb >> 16 & 0xFF), g = int(*rgb >> 8 & 0xFF), b = int(*rgb & 0xFF);
  return r > g + 80 && r > b + 80;
}

// The icon centres of the tiles on the first screen: the first row's ends and the last row's.
std::vector<QPoint> visible_icons() {
  static const std::vector<QPoint> points = [] {
    // The window's width, read once off a launcher that shows the grid.
    Daemon daemon(apps(true));
    Child launcher(KORVO_LAUNCHER_BIN, {}, launcher_env(daemon));
    if (!launcher.wait_for_line("first frame presented")) throw std::runtime_error("no first frame: " + launcher.output());
    int width = 0, height = 0;
    for (int attempt = 0; attempt < 400 && width == 0; ++attempt) {
      int w = 0, h = 0;
      const auto shot = display().x11().screenshot(w, h);
      // The window stands at the top left over the black root window.
      int x = w - 1, y = h - 1;
      while (x > 0 && (shot[std::size_t(300 * w + x)] & 0xFFFFFF) == 0) --x;
      while (y > 0 && (shot[std::size_t(y * w + 300)] & 0xFFFFFF) == 0) --y;
      const GridPlaces g = GridPlaces::of(x + 1, app_count);
      if (red_icon(shot[std::size_t(g.icon_centre(0).y() * w + g.icon_centre(0).x())])) {
        width = x + 1;
        height = y + 1;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    if (width == 0) throw std::runtime_error("the grid does not show");
    const GridPlaces g = GridPlaces::of(width, app_count);
    int rows = 1;
    while (g.icon_centre((rows + 1) * g.columns - 1).y() + 60 < height) ++rows;
    return std::vector<QPoint>{g.icon_centre(0), g.icon_centre(g.columns - 1), g.icon_centre((rows - 1) * g.columns),
                               g.icon_centre(rows * g.columns - 1)};
  }();
  return points;
}

void empty_launcher_first_frame(benchmark::State& state) {
  static Daemon& daemon = korvo::bench::keep<Daemon>(std::vector<p::AppSummary>{});
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Child launcher(KORVO_LAUNCHER_BIN, {}, launcher_env(daemon));
    if (!launcher.wait_for_line("first frame presented")) {
      state.SkipWithError(("no first frame: " + launcher.output()).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(empty_launcher_first_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

void grid_with_icons_shown(benchmark::State& state) {
  static Daemon& daemon = korvo::bench::keep<Daemon>(apps(true));
  const std::vector<QPoint> probes = visible_icons();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Child launcher(KORVO_LAUNCHER_BIN, {}, launcher_env(daemon));
    const auto end = start + std::chrono::seconds(30);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < end)
      shown = std::ranges::all_of(probes, [](QPoint at) { return red_icon(display().x11().root_pixel(at.x(), at.y())); });
    if (!shown) {
      state.SkipWithError("the grid's icons do not show");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(grid_with_icons_shown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

double cpu_seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One tick of the launcher's refresh with the grid shown and nothing changed: the CPU time of its
// workers and of the tick's call on this thread. An unchanged grid posts nothing to the UI
// thread (checked), so nothing of the tick runs there after it.
void idle_tick_cpu(benchmark::State& state) {
  static Daemon& daemon = korvo::bench::keep<Daemon>(apps(true));
  auto made = l::launcher_window_new();
  if (!made) {
    state.SkipWithError(made.error().text.c_str());
    return;
  }
  std::unique_ptr<l::LauncherWindow> root = std::move(*made);
  const l::WeakWindow weak(root.get());
  QObject context;
  l::ui_thread::open(&context);
  auto shared = std::make_shared<l::LauncherAppState>();
  shared->admin_socket_path = daemon.run() + "/launcher-admin.sock";
  const auto idle = [&] { return !shared->apps_refresh.busy() && !shared->grid_publication.busy(); };
  // The tick's CPU time, less this thread's own while it waits.
  const auto tick = [&] {
    const double process = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    l::periodic_refresh(shared, weak);
    const double called = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - thread;
    while (!idle()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double waited = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - thread - called;
    const double spent = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process - waited;
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return spent;
  };
  // The first tick lists and decodes everything and shows the grid; the second finds it all.
  tick();
  tick();
  if (root->app_grid_rows_model().rows().size() != std::size_t(app_count)) {
    state.SkipWithError("the grid was not shown");
    return;
  }
  const std::uint64_t publications = root->app_grid_rows_model().publication();
  for (auto _ : state) state.SetIterationTime(tick());
  if (root->app_grid_rows_model().publication() != publications) state.SkipWithError("an idle tick republished the grid");
  l::ui_thread::close();
}
BENCHMARK(idle_tick_cpu)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50)->Repetitions(5);

long rss_kib(int pid) {
  std::ifstream status(fmt::format("/proc/{}/status", pid));
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

// The launcher's resident size once its grid (when it has one) has shown and its size has settled:
// the tiles out of view are made over the frames after the first.
long settled_rss(const Daemon& daemon, bool software, bool with_grid) {
  Child launcher(KORVO_LAUNCHER_BIN, {}, launcher_env(daemon, software));
  if (!launcher.wait_for_line("first frame presented")) throw std::runtime_error("no first frame: " + launcher.output());
  const QPoint first = visible_icons()[0];
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (with_grid && std::chrono::steady_clock::now() < end) {
    const auto rgb = display().x11().root_pixel(first.x(), first.y());
    // A tile's icon or its generated face, either way not the page.
    if (rgb && ((*rgb >> 16 & 0xFF) > 120 || (*rgb & 0xFF) > 120)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  long last = rss_kib(launcher.pid());
  for (int steady = 0; steady < 4 && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const long now = rss_kib(launcher.pid());
    steady = std::abs(now - last) * 200 < last ? steady + 1 : 0;
    last = now;
  }
  return last;
}

void memory_per_tile(benchmark::State& state, bool with_icons, bool software) {
  static Daemon& none = korvo::bench::keep<Daemon>(std::vector<p::AppSummary>{});
  Daemon grid(apps(with_icons));
  double per_tile = 0;
  for (auto _ : state) {
    const long empty = settled_rss(none, software, false);
    const long full = settled_rss(grid, software, true);
    per_tile = double(full - empty) / app_count;
  }
  state.counters["KiB_per_tile"] = per_tile;
}
BENCHMARK_CAPTURE(memory_per_tile, icons_opengl, true, false)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(memory_per_tile, generated_opengl, false, false)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(memory_per_tile, icons_software, true, true)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(memory_per_tile, generated_software, false, true)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!l::ensure_ui_platform()) return 1;
  const int code = korvo::bench::run_interleaved_time_ratio_benchmarks(
      argc, argv,
      {{"empty_launcher_first_frame/iterations:1/repeats:9/manual_time_median",
        "grid_with_icons_shown/iterations:1/repeats:9/manual_time_median",
        "500 apps with icons shown / the empty launcher's first frame", 2.0}});
  korvo::bench::release_kept();
  std::fflush(nullptr);
  std::_Exit(code);
}
