// CPU time per frame of a continuously animating window drawn by the software renderer: through
// the launcher's presenter beside Qt's own software backing store, in the same run, on X11 (the
// test command's Xvfb, or one of the benchmark's own) and on the tests' Wayland compositor. The
// target: the presenter within 1.25 times Qt's own on each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "child.hpp"
#include "korvo/testing/private_xvfb.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_compositor.hpp"
#include "time_ratio.hpp"

namespace {

using korvo::launcher::testing::Child;
using Env = std::map<std::string, std::optional<std::string>>;

// Uses the display named by KORVO_TEST_X11_DISPLAY, where an empty value counts as unset.
// Otherwise the first call starts a private Xvfb, and the static pointer keeps it for later calls,
// so the Qt and presenter runs draw on the same server.
Env x11_env() {
  static std::unique_ptr<korvo::testing::PrivateXvfb> own;
  std::string display;
  if (const char* shared = std::getenv("KORVO_TEST_X11_DISPLAY"); shared && *shared) {
    display = shared;
  } else {
    if (!own) own = std::make_unique<korvo::testing::PrivateXvfb>(std::vector<std::string>{});
    display = own->display();
  }
  return {{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", "xcb"},
          {"QT_XCB_GL_INTEGRATION", "none"}};
}

// The compositor is started once, on the first call, and a failed start is not retried: each call
// then returns an empty map, which frame_time reports as no display. The directory is declared
// before the compositor so that it is destroyed after it.
Env wayland_env() {
  static korvo::testing::TempDir runtime;
  static auto compositor = korvo::testing::TestCompositor::start(runtime.str());
  if (!compositor) return {};
  return {{"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::string(korvo::testing::TestCompositor::socket_name)},
          {"XDG_RUNTIME_DIR", runtime.str()},
          {"QT_QPA_PLATFORM", "wayland"},
          {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "korvo-absent"}};
}

// Each iteration runs a new child process and takes the time from the figures the child prints, so
// process start-up as seen from here is not what gets reported.
void frame_time(benchmark::State& state, const Env& env, const char* mode) {
  if (env.empty()) {
    state.SkipWithError("no display for the window");
    return;
  }
  for (auto _ : state) {
    Child child(KORVO_ANIMATED_WINDOW_BIN, {mode}, env);
    if (!child.wait_for_line("frames=")) {
      state.SkipWithError(("no frames: " + child.output()).c_str());
      return;
    }
    int frames = 0;
    long long cpu = 0;
    const auto at = child.output().find("frames=");
    // Both numbers must parse, and a count of zero is refused because the frame count is the
    // divisor below.
    if (std::sscanf(child.output().c_str() + at, "frames=%d cpu_ns=%lld", &frames, &cpu) != 2 || frames == 0) {
      state.SkipWithError(("no frames: " + child.output()).c_str());
      return;
    }
    // Seconds of CPU per frame: frames=120 cpu_ns=240000000 gives 2000000 ns, so 0.002 s, shown as
    // 2 ms. The cast keeps the division from truncating.
    state.SetIterationTime(double(cpu) / frames / 1e9);
    // Overwritten on each iteration, so the report shows the last child's count.
    state.counters["frames"] = frames;
    child.wait_exit();
  }
}

void qt_backing_store_x11(benchmark::State& state) { frame_time(state, x11_env(), "--qt"); }
void presenter_x11(benchmark::State& state) { frame_time(state, x11_env(), "--presenter"); }
void qt_backing_store_wayland(benchmark::State& state) { frame_time(state, wayland_env(), "--qt"); }
void presenter_wayland(benchmark::State& state) { frame_time(state, wayland_env(), "--presenter"); }

// Manual time makes the value given to SetIterationTime the measured one.
BENCHMARK(qt_backing_store_x11)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(presenter_x11)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(qt_backing_store_wayland)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(presenter_wayland)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The names looked up here include the suffixes the library adds for Iterations(3) and
// UseManualTime, so a change to a registration above needs the same change here.
int main(int argc, char** argv) {
  return korvo::bench::run_time_ratio_benchmarks(
      argc, argv,
      {{"qt_backing_store_x11/iterations:3/manual_time", "presenter_x11/iterations:3/manual_time",
        "presenter frame time against Qt's backing store, X11", 1.25},
       {"qt_backing_store_wayland/iterations:3/manual_time", "presenter_wayland/iterations:3/manual_time",
        "presenter frame time against Qt's backing store, Wayland", 1.25}});
}
