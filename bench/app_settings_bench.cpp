// Publishing the per-app settings page of an app with 2000 permissions: the snapshot built from
// the state (the copies, the order, the rows with their texts) and posted to the UI thread,
// beside the floor of a plain stable sort of copies of the same records. In one process. The
// target: at most 3 times the floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "app_settings_page.hpp"
#include "time_ratio.hpp"

namespace {

namespace p = korvo::protocol;
using korvo::launcher::LauncherAppState;

std::vector<p::PermissionRecord> records() {
  std::vector<p::PermissionRecord> out;
  const p::PermissionState states[] = {p::PermissionState::Undecided, p::PermissionState::Granted,
                                       p::PermissionState::Denied};
  for (int i = 0; i < 2000; ++i)
    out.push_back({"com.example.game", fmt::format("android.permission.PERMISSION_{:04}", (i * 7919) % 2000),
                   states[i % 3]});
  std::shuffle(out.begin(), out.end(), std::mt19937(7));
  return out;
}

int rank(p::PermissionState state) {
  return state == p::PermissionState::Granted ? 0 : state == p::PermissionState::Denied ? 1 : 2;
}

void stable_sort_floor(benchmark::State& state) {
  const std::vector<p::PermissionRecord> kept = records();
  for (auto _ : state) {
    std::vector<p::PermissionRecord> copy = kept;
    std::ranges::stable_sort(copy, [](const p::PermissionRecord& a, const p::PermissionRecord& b) {
      if (rank(a.state) != rank(b.state)) return rank(a.state) < rank(b.state);
      return a.permission_name < b.permission_name;
    });
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(stable_sort_floor)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void publish_settings_page(benchmark::State& state) {
  auto shared = std::make_shared<LauncherAppState>();
  shared->app_permissions.set(records());
  shared->selected_app.set("com.example.game");
  QObject context;
  korvo::launcher::ui_thread::open(&context);
  const korvo::launcher::WeakWindow no_window;
  for (auto _ : state) {
    korvo::launcher::publish_app_settings_page(shared, no_window);
    state.PauseTiming();
    QCoreApplication::processEvents();  // the posted page, dropped: there is no window
    state.ResumeTiming();
  }
  korvo::launcher::ui_thread::close();
}
BENCHMARK(publish_settings_page)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return korvo::bench::run_time_ratio_benchmarks(argc, argv, "stable_sort_floor/min_time:0.500",
                                                 "publish_settings_page/min_time:0.500",
                                                 "settings page of 2000 permissions / stable sort of them", 3.0);
}
