// Time from process start to the first frame on screen: the launcher against the test daemon's
// demo inventory, beside a minimal Qt Quick program with one empty window, both under Xvfb (or
// weston, display_env) and on the renderer the launcher chooses by itself (the software renderer
// where OpenGL is Mesa's software rasteriser, as under Xvfb): a floor on OpenGL would count the
// context's start-up, which the launcher then never pays. The launcher's starts share one cache
// folder, as a user's do: the software rasteriser found by the first is remembered by the others.
// The targets: the launcher within 1.5 times the floor; with no app installed, within 2 times. A
// start with nothing remembered (the first on a machine) is measured beside them against 2 times
// too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "child.hpp"
#include "korvo/testing/scratch.hpp"
#include "private_display.hpp"
#include "selected_renderer.hpp"
#include "time_ratio.hpp"

namespace {

using korvo::launcher::testing::Child;
using korvo::launcher::testing::Env;

// The display the test command exports, or an Xvfb of the benchmark's own.
class Display {
 public:
  Display() {
    if (const char* shared = std::getenv("KORVO_TEST_X11_DISPLAY"); shared && *shared) {
      name_ = shared;
      return;
    }
    own_.emplace();
    name_ = own_->name();
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::optional<korvo::launcher::testing::PrivateDisplay> own_;
};

Display& display() {
  static Display d;
  return d;
}

// Where the starts draw: the X display, or with KORVO_BENCH_WAYLAND=1 the headless weston the
// test command exports (tests/with-displays), as a Wayland session's starts draw.
Env display_env() {
  const char* wayland = std::getenv("KORVO_BENCH_WAYLAND");
  if (wayland != nullptr && std::string_view(wayland) == "1") {
    const char* socket = std::getenv("KORVO_TEST_WAYLAND_DISPLAY");
    const char* runtime = std::getenv("KORVO_TEST_WAYLAND_RUNTIME_DIR");
    if (socket == nullptr || runtime == nullptr) {
      std::fprintf(stderr, "KORVO_BENCH_WAYLAND=1 needs the weston of tests/with-displays\n");
      std::exit(1);
    }
    return {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", socket}, {"XDG_RUNTIME_DIR", runtime}};
  }
  return {{"DISPLAY", display().name()}, {"WAYLAND_DISPLAY", std::nullopt}};
}

// before_each: untimed, ahead of each start.
void first_frame(benchmark::State& state, const std::string& program, Env env,
                 const std::function<void()>& before_each = {}) {
  for (auto& [name, value] : display_env()) env[name] = value;
  env["KORVO_LAUNCHER_REPORT_FIRST_FRAME"] = "1";
  env["KORVO_ERROR_TRACKING_DSN"] = "";
  for (auto _ : state) {
    if (before_each) before_each();
    const auto start = std::chrono::steady_clock::now();
    Child child(program, {}, env);
    if (!child.wait_for_line("first frame presented")) {
      state.SkipWithError(("no first frame: " + child.output()).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// The tests' daemon as a program of its own, as the real one runs, serving its runtime folder.
struct Daemon {
  korvo::testing::TempDir scratch;
  std::optional<Child> child;
  bool bound = false;
  explicit Daemon(std::vector<std::string> args) {
    args.insert(args.begin(), {"--runtime-dir", scratch / "run"});
    child.emplace(KORVO_TEST_DAEMON_BIN, args, Env{});
    for (int i = 0; i < 500 && !std::filesystem::exists(scratch / "run/launcher-bootstrap.sock"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bound = std::filesystem::exists(scratch / "run/launcher-bootstrap.sock");
  }
};

// The user's cache folder, where the launcher remembers a software rasteriser it found: one for
// the whole run, as a user's starts share theirs.
const std::string& cache_home() {
  static const korvo::testing::TempDir folder;
  static const std::string path = folder / "cache";
  return path;
}

// The launcher as a user's build starts it: a tests' build would keep OpenGL on a software
// rasteriser with this set.
Env launcher_env(Daemon& daemon) {
  return {{"KORVO_LAUNCHER_RUNTIME_DIR", daemon.scratch / "run"},
          {"KORVO_LAUNCHER_ALLOW_SOFTWARE_OPENGL", std::nullopt},
          {"XDG_CACHE_HOME", cache_home()}};
}

void launcher_on(benchmark::State& state, Daemon& daemon) {
  if (!daemon.bound) {
    state.SkipWithError("the test daemon does not start");
    return;
  }
  first_frame(state, KORVO_LAUNCHER_BIN, launcher_env(daemon));
}

// A start with nothing remembered (the first on a machine, or the first after its GL libraries or
// its X server changed): the OpenGL probe loads Mesa's driver to learn that it draws in software.
void launcher_unremembered_on(benchmark::State& state, Daemon& daemon) {
  if (!daemon.bound) {
    state.SkipWithError("the test daemon does not start");
    return;
  }
  Env env = launcher_env(daemon);
  const korvo::testing::TempDir empty;
  env["XDG_CACHE_HOME"] = empty / "cache";
  first_frame(state, KORVO_LAUNCHER_BIN, env, [&] { std::filesystem::remove_all(empty / "cache"); });
}

// The renderer the launcher chooses on this display ("software", "opengl"), from one start of it.
std::string launcher_renderer() {
  Daemon daemon({});
  Env env = launcher_env(daemon);
  for (auto& [name, value] : display_env()) env[name] = value;
  env["KORVO_LAUNCHER_REPORT_FIRST_FRAME"] = "1";
  env["KORVO_ERROR_TRACKING_DSN"] = "";
  Child child(KORVO_LAUNCHER_BIN, {}, env);
  child.wait_for_line("first frame presented");
  return korvo::bench::selected_renderer(child.output());
}

void minimal_quick_window(benchmark::State& state) {
  static const std::string renderer = launcher_renderer();
  state.SetLabel(renderer + " renderer");
  Env env;
  if (renderer == "software") env["QT_QUICK_BACKEND"] = "software";
  first_frame(state, KORVO_MINIMAL_QUICK_BIN, env);
}
BENCHMARK(minimal_quick_window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

void launcher_first_frame(benchmark::State& state) {
  static Daemon daemon({"--demo"});
  launcher_on(state, daemon);
}
BENCHMARK(launcher_first_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

void unremembered_launcher_first_frame(benchmark::State& state) {
  static Daemon daemon({"--demo"});
  launcher_unremembered_on(state, daemon);
}
BENCHMARK(unremembered_launcher_first_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

// No app installed: the launcher's own start-up, its empty Apps page.
void empty_launcher_first_frame(benchmark::State& state) {
  static Daemon daemon({});
  launcher_on(state, daemon);
}
BENCHMARK(empty_launcher_first_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

}  // namespace

int main(int argc, char** argv) {
  // The starts of all cases take random turns: a busy spell of the machine falls on the floor and
  // the launcher alike.
  const std::string floor = "minimal_quick_window/iterations:1/repeats:15/manual_time_median";
  return korvo::bench::run_interleaved_time_ratio_benchmarks(
      argc, argv,
      {{floor, "launcher_first_frame/iterations:1/repeats:15/manual_time_median",
        "launcher first frame / minimal Qt Quick window", 1.5},
       {floor, "empty_launcher_first_frame/iterations:1/repeats:15/manual_time_median",
        "empty launcher first frame / minimal Qt Quick window", 2.0},
       {floor, "unremembered_launcher_first_frame/iterations:1/repeats:15/manual_time_median",
        "launcher first frame with nothing remembered / minimal Qt Quick window", 2.0}});
}
